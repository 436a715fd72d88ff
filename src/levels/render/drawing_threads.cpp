#include "drawing_threads.h"

#include <QFile>

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace ow::levels {

namespace {

constexpr qint64 MIB = 1024 * 1024;
// What a picture takes besides its canvas: the encoded PNG and the buffers
// of the painter, libpng and zlib, with room to spare.
constexpr qint64 PICTURE_HEADROOM = 16 * MIB;
// What a thread takes of the address space before it draws: its stack, and
// the malloc arena the C library reserves for it (64 MiB on 64-bit glibc).
constexpr qint64 THREAD_STACK = 8 * MIB;
constexpr qint64 THREAD_ARENA = 64 * MIB;

// The address space left under the limit, or -1 when there is no limit or
// what is in use cannot be told.
qint64 _address_space_left()
{
#ifdef Q_OS_LINUX
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    // The first field of statm is the size of the address space in use, in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    bool number = false;
    const qint64 pages = statm.readLine().split(' ').value(0).toLongLong(&number);
    if (!number)
        return -1;
    return qint64(limit.rlim_cur) - pages * ::sysconf(_SC_PAGESIZE);
#else
    return -1;
#endif
}

} // namespace

int drawing_helpers(qsizetype pictures, qint64 picture_bytes)
{
    qint64 helpers = std::min<qint64>(pictures, std::max(1U, std::thread::hardware_concurrency())) - 1;
    if (const qint64 left = _address_space_left(); left >= 0) {
        // The calling thread draws too: its picture comes first.
        const qint64 each = 2 * picture_bytes + PICTURE_HEADROOM;
        helpers = std::min(helpers, std::max<qint64>(0, (left - each) / (each + THREAD_STACK + THREAD_ARENA)));
    }
    return int(std::max<qint64>(0, helpers));
}

void draw_on_threads(int helpers, const std::function<void()> &work)
{
    std::vector<std::thread> threads;
    for (int k = 0; k < helpers; ++k) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error &) {
            break; // no room for another thread: the ones there share the work
        } catch (const std::bad_alloc &) {
            break;
        }
    }
    work();
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace ow::levels
