/*
 * Recognises pipes and reads one to its end without ever blocking in open or read. All waiting
 * happens in poll, bounded by the silence limit and by one deadline for the whole read. A result
 * is set only at end of file, so every other way out of the loop drops the bytes gathered so far.
 */
#include "pipe_reading.h"

#ifdef Q_OS_UNIX
#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ow::levels {

#ifdef Q_OS_UNIX

bool is_pipe(const NativeFileName &name)
{
    struct stat info = {};
    return ::stat(name.constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

std::optional<QByteArray> read_pipe(const NativeFileName &name, QString *error)
{
    // Without blocking: opening a FIFO for reading would otherwise wait for
    // a writer, and reading one for data, beyond any limit.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return std::nullopt;
    }
    struct stat info = {};
    // Checked again on the open descriptor, since the name may lead elsewhere by now.
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        *error = S_ISFIFO(info.st_mode) ? qt_error_string(errno) : not_a_regular_file(info.st_mode);
        ::close(fd);
        return std::nullopt;
    }
    const QDeadlineTimer deadline(PIPE_TIME_LIMIT_MS);
    QByteArray bytes;
    char piece[64 * 1024];
    std::optional<QByteArray> result;
    for (;;) {
        // Before a first writer has come and gone, a FIFO polls as neither
        // readable nor hung up, so the wait is for someone to write.
        const int wait = int(std::min<qint64>(PIPE_SILENCE_LIMIT_MS, deadline.remainingTime()));
        struct pollfd ready = {fd, POLLIN, 0};
        // With 2 seconds left before the deadline the wait is 2000 ms, not 5000; with none left,
        // poll is skipped and the pass counts as timed out.
        const int polled = wait > 0 ? ::poll(&ready, 1, wait) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0) {
            *error = qt_error_string(errno);
            break;
        }
        if (polled == 0) {
            *error = deadline.hasExpired()
                ? QStringLiteral("the pipe was still open after %1 seconds").arg(PIPE_TIME_LIMIT_MS / 1000)
                : QStringLiteral("nothing came through the pipe for %1 seconds").arg(PIPE_SILENCE_LIMIT_MS / 1000);
            break;
        }
        const ssize_t got = ::read(fd, piece, sizeof piece);
        // EAGAIN means there is nothing to take after all, so poll waits again; the deadline keeps
        // running.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0) {
            *error = qt_error_string(errno);
            break;
        }
        // The last writer has closed. If it wrote nothing, the result is an empty array, not a
        // failure.
        if (got == 0) {
            result = bytes;
            break;
        }
        bytes.append(piece, got);
        // Checked after each piece, so at most 64 KiB beyond the limit is ever held; exactly the
        // limit is accepted.
        if (bytes.size() > MAX_LEVEL_FILE_SIZE) {
            *error = QStringLiteral("it is larger than %1 MiB, too large to be a level")
                         .arg(MAX_LEVEL_FILE_SIZE / (1024 * 1024));
            break;
        }
    }
    ::close(fd);
    return result;
}

#else

bool is_pipe(const NativeFileName &name)
{
    Q_UNUSED(name);
    return false;
}

std::optional<QByteArray> read_pipe(const NativeFileName &name, QString *error)
{
    Q_UNUSED(name);
    *error = QStringLiteral("pipes are not read on this system");
    return std::nullopt;
}

#endif

} // namespace ow::levels
