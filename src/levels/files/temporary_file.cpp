#include "temporary_file.h"

#ifdef Q_OS_UNIX

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace ow::levels {

namespace {

// The handler reads these, so they are plain memory and lock-free atomics:
// no allocation, no lock the interrupted thread might hold.
static_assert(std::atomic<const char *>::is_always_lock_free && std::atomic<int>::is_always_lock_free
              && std::atomic<bool>::is_always_lock_free);

// Far more than render runs threads, each of which holds one at a time,
// and than the three versions merge copies.
constexpr int SLOTS = 1024;
// A slot taken whose name is not filled in yet.
const char RESERVED[1] = {};

// Each slot is free (null), reserved, or the name of a registered file, a
// copy of its own that stays until the slot is freed. Zero-initialised
// pointers: nothing runs before main and no page of the table is touched
// until a file is registered (names of PATH_MAX bytes in every slot were
// 4 MiB written at every start).
std::atomic<const char *> g_paths[SLOTS];
// Threads that are creating a file and filling in its slot, or freeing a
// name: the handler waits for them, so that it never misses a file that
// exists or reads a name half-written or freed.
std::atomic<int> g_registering{0};
// Set by the handler: no file is created, and no name freed, after it has looked.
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
    for (const std::atomic<const char *> &slot : g_paths)
        if (const char *path = slot.load(); path && path != RESERVED)
            ::unlink(path);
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

// A free slot, taken; -1 when all are.
int _reserve()
{
    for (int k = 0; k < SLOTS; ++k) {
        const char *expected = nullptr;
        if (g_paths[k].compare_exchange_strong(expected, RESERVED))
            return k;
    }
    return -1;
}

// Fills the reserved `slot` with `path`, creating the file there first
// when `create` (its descriptor is returned, otherwise 0), with the fatal
// signals held back meanwhile, so that the handler sees a file as soon as
// it exists. -1 with errno, the slot still reserved.
int _fill(int slot, const QByteArray &path, bool create)
{
    char *copy = static_cast<char *>(std::malloc(size_t(path.size()) + 1));
    if (!copy) {
        errno = ENOMEM;
        return -1;
    }
    std::memcpy(copy, path.constData(), size_t(path.size()) + 1);
    int result = 0;
    int code = 0;
    {
        Registering registering;
        if (g_ending) {
            result = -1;
            code = EINTR;
        } else {
            if (create) {
                result = ::open(copy, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
                code = errno;
            }
            if (result >= 0)
                g_paths[slot] = copy;
        }
    }
    if (result < 0) {
        std::free(copy);
        errno = code;
    }
    return result;
}

// Frees a slot and the name in it. Only the thread that holds a slot
// changes it.
void _release(int slot)
{
    const char *path = g_paths[slot].load();
    if (path == RESERVED) {
        g_paths[slot] = nullptr;
        return;
    }
    {
        Registering registering;
        // A signal is ending the process and its handler may be reading the
        // name: it stays, and goes with the process.
        if (g_ending)
            return;
        g_paths[slot] = nullptr;
    }
    std::free(const_cast<char *>(path));
}

} // namespace

int register_removal_on_signal(const QByteArray &path)
{
    const int slot = _reserve();
    if (slot >= 0 && _fill(slot, path, false) < 0) {
        _release(slot);
        return -1;
    }
    return slot;
}

void unregister_removal_on_signal(int registration)
{
    if (registration >= 0 && registration < SLOTS)
        _release(registration);
}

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
    _slot = _reserve();
    if (_slot < 0) {
        _error = QStringLiteral("too many temporary files at once");
        return;
    }
    int code = EEXIST;
    for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
        const QByteArray name = target + '.' + _random_suffix();
        _fd = _fill(_slot, name, true);
        if (_fd >= 0) {
            _name = name;
            return;
        }
        code = errno;
    }
    _error = qt_error_string(code);
    _release(_slot);
    _slot = -1;
}

QByteArray TemporaryFile::name() const
{
    return _slot >= 0 ? _name : QByteArray();
}

TemporaryFile::~TemporaryFile()
{
    _discard();
}

bool TemporaryFile::commit(bool sync)
{
    if (_fd < 0)
        return false;
    const int fd = _fd;
    _fd = -1;
    // On the disk before it takes the old picture's place, so that a crash
    // right after cannot leave an empty picture there; a file system that
    // cannot sync (EINVAL) has nothing to report.
    const bool synced = !sync || ::fsync(fd) == 0 || errno == EINVAL;
    int code = errno;
    const bool closed = ::close(fd) == 0;
    if (synced && !closed)
        code = errno;
    if (synced && closed && ::rename(_name.constData(), _target.constData()) == 0) {
        _release(_slot);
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
        ::unlink(_name.constData());
        _release(_slot);
        _slot = -1;
    }
}

} // namespace ow::levels

#endif
