#include "temporary_file.h"

#ifdef Q_OS_UNIX

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace ow::levels {

namespace {

// The handler reads these, so they are plain memory and lock-free atomics:
// no allocation, no lock the interrupted thread might hold.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Far more than render runs threads, each of which holds one at a time,
// and than the three versions merge copies.
constexpr int SLOTS = 1024;
enum SlotState : int { FREE, RESERVED, CREATED };

struct Slot {
    std::atomic<int> state{FREE};
    char name[PATH_MAX];
};

Slot g_slots[SLOTS];
// Threads that are creating a file and filling in its slot: the handler
// waits for them, so that it never misses a file that exists or reads a
// name half-written.
std::atomic<int> g_registering{0};
// Set by the handler: no file is created after it has looked.
std::atomic<bool> g_ending{false};

const int FATAL_SIGNALS[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM, SIGXCPU, SIGXFSZ};

sigset_t _fatal_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : FATAL_SIGNALS)
        sigaddset(&set, signal);
    return set;
}

void _on_fatal_signal(int signal)
{
    g_ending = true;
    // The signals are blocked in a thread while it registers, so the thread
    // waited for is never the one running this.
    while (g_registering.load() > 0) {}
    for (Slot &slot : g_slots)
        if (slot.state.load() == CREATED)
            ::unlink(slot.name);
    // The handler was installed for one use: the signal's own action (to end
    // the process) follows as soon as the handler returns, which unblocks it.
    ::raise(signal);
}

// Registering a file: the fatal signals wait in this thread meanwhile.
class Registering
{
public:
    Registering()
    {
        const sigset_t fatal = _fatal_signals();
        pthread_sigmask(SIG_BLOCK, &fatal, &_previous);
        ++g_registering;
    }
    ~Registering()
    {
        --g_registering;
        pthread_sigmask(SIG_SETMASK, &_previous, nullptr);
    }
    Registering(const Registering &) = delete;
    Registering &operator=(const Registering &) = delete;

private:
    sigset_t _previous;
};

QByteArray _random_suffix()
{
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, '\0');
    for (char &letter : suffix)
        letter = LETTERS[QRandomGenerator::global()->bounded(int(sizeof LETTERS - 1))];
    return suffix;
}

} // namespace

void remove_temporary_files_on_fatal_signals()
{
    for (const int signal : FATAL_SIGNALS) {
        struct sigaction previous = {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = _on_fatal_signal;
        action.sa_mask = _fatal_signals();
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

TemporaryFile::TemporaryFile(const QByteArray &target) : _target(target)
{
    if (target.size() + 8 > PATH_MAX) {
        _error = qt_error_string(ENAMETOOLONG);
        return;
    }
    for (int k = 0; k < SLOTS && _slot < 0; ++k) {
        int expected = FREE;
        if (g_slots[k].state.compare_exchange_strong(expected, RESERVED))
            _slot = k;
    }
    if (_slot < 0) {
        _error = QStringLiteral("too many temporary files at once");
        return;
    }
    Slot &slot = g_slots[_slot];
    int code = EEXIST;
    for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
        const QByteArray name = target + '.' + _random_suffix();
        Registering registering;
        if (g_ending) {
            code = EINTR;
            break;
        }
        std::memcpy(slot.name, name.constData(), size_t(name.size()) + 1);
        _fd = ::open(slot.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (_fd >= 0) {
            slot.state = CREATED;
            return;
        }
        code = errno;
    }
    _error = qt_error_string(code);
    slot.state = FREE;
    _slot = -1;
}

QByteArray TemporaryFile::name() const
{
    return _slot >= 0 ? QByteArray(g_slots[_slot].name) : QByteArray();
}

TemporaryFile::~TemporaryFile()
{
    _discard();
}

bool TemporaryFile::commit()
{
    if (_fd < 0)
        return false;
    const int fd = _fd;
    _fd = -1;
    // On the disk before it takes the old picture's place, so that a crash
    // right after cannot leave an empty picture there; a file system that
    // cannot sync (EINVAL) has nothing to report.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    int code = errno;
    const bool closed = ::close(fd) == 0;
    if (synced && !closed)
        code = errno;
    if (synced && closed && ::rename(g_slots[_slot].name, _target.constData()) == 0) {
        g_slots[_slot].state = FREE;
        _slot = -1;
        return true;
    }
    if (synced && closed)
        code = errno;
    _error = qt_error_string(code);
    _discard();
    return false;
}

void TemporaryFile::_discard()
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    if (_slot >= 0) {
        ::unlink(g_slots[_slot].name);
        g_slots[_slot].state = FREE;
        _slot = -1;
    }
}

} // namespace ow::levels

#endif
