#include "output_file.h"

#include "command_line.h"
#include "level_file.h"
#include "temporary_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ow::levels {

namespace {

#ifdef Q_OS_UNIX

// A pipe, a device or a terminal named as the output: opened and written
// into as it is (a FIFO waits for its reader, as it should).
bool _write_into(const QByteArray &name, const QByteArray &bytes, QString *error)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
    const bool written = write_all(file, bytes, error);
    file.close();
    if (::close(fd) != 0 && written) {
        *error = qt_error_string(errno);
        return false;
    }
    return written;
}

// A regular file (or none yet) at `name`: written aside and renamed over it.
bool _replace(const QByteArray &name, const struct stat *existing, const QByteArray &bytes, Durability durability,
              QString *error)
{
    QByteArray target = name;
    if (existing) {
        char resolved[PATH_MAX];
        if (::realpath(name.constData(), resolved))
            target = resolved;
        // A file made read-only is kept, as an editor keeps such a file,
        // although the folder would let it be replaced.
        if (::access(target.constData(), W_OK) != 0) {
            *error = qt_error_string(errno);
            return false;
        }
        // A new file would leave the file's other hard links with the old
        // content, and a folder this user may not write takes none: there
        // the file is overwritten in place, as the editor saves a level.
        // (The system's own names only: a QString cannot carry every one.)
        const QString path = QFile::decodeName(target);
        const qsizetype slash = target.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
        const bool folder_closed = ::access(folder.constData(), W_OK | X_OK) != 0 && errno == EACCES;
        if ((existing->st_nlink > 1 || folder_closed) && QFile::encodeName(path) == target)
            return write_level_bytes(path, bytes, error);
    }
    TemporaryFile temporary(target);
    if (temporary.handle() < 0) {
        *error = temporary.error();
        return false;
    }
    if (existing) {
        // Its owner first: changing hands clears the set-ID bits the
        // permissions then put back. Only root may give a file away, so
        // elsewhere the new file stays this user's, as with any editor.
        struct stat created = {};
        if (::fstat(temporary.handle(), &created) == 0
            && (created.st_uid != existing->st_uid || created.st_gid != existing->st_gid)) [[maybe_unused]]
            const int ignored = ::fchown(temporary.handle(), existing->st_uid, existing->st_gid);
        if (::fchmod(temporary.handle(), existing->st_mode & 07777) != 0) {
            *error = qt_error_string(errno);
            return false;
        }
    }
    QFile file;
    if (!file.open(temporary.handle(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        *error = file.errorString();
        return false;
    }
    if (!write_all(file, bytes, error))
        return false;
    file.close();
    if (!temporary.commit(durability == Durability::SYNCED)) {
        *error = temporary.error();
        return false;
    }
    return true;
}

// Where `name` leads when it is a symbolic link (and the link it leads to, in
// turn), each relative one read from its own folder; `name` when it is none.
QByteArray _link_target(const QByteArray &name)
{
    // The system's own limit on links in a row; past it, stat said ELOOP.
    constexpr int MOST_LINKS = 40;
    QByteArray target = name;
    for (int hop = 0; hop < MOST_LINKS; ++hop) {
        char leads[PATH_MAX];
        const ssize_t size = ::readlink(target.constData(), leads, sizeof leads);
        if (size < 0)
            break;
        const QByteArray next(leads, size);
        const qsizetype slash = target.lastIndexOf('/');
        target = next.startsWith('/') || slash < 0 ? next : target.left(slash + 1) + next;
    }
    return target;
}

#endif

} // namespace

StandardStream standard_stream_named(const QString &path)
{
#ifdef Q_OS_UNIX
    for (const char *name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
        if (path == QLatin1String(name))
            return StandardStream::STANDARD_OUTPUT;
    for (const char *name : {"/dev/stderr", "/dev/fd/2", "/proc/self/fd/2"})
        if (path == QLatin1String(name))
            return StandardStream::STANDARD_ERROR;
#else
    Q_UNUSED(path);
#endif
    return StandardStream::NEITHER;
}

#ifdef Q_OS_UNIX

bool write_output_file(const QString &path, bool only_regular, const QByteArray &bytes, QString *error,
                       Durability durability)
{
    const QByteArray name = native_file_name(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT) {
            *error = qt_error_string(errno); // a loop of links, a file where a folder should be, …
            return false;
        }
        // A link to a file not there yet is written through: the new file
        // goes where the link leads (and fails when its folder is missing),
        // never over the link itself.
        return _replace(_link_target(name), nullptr, bytes, durability, error);
    }
    if (S_ISREG(info.st_mode))
        return _replace(name, &info, bytes, durability, error);
    if (only_regular) {
        *error = not_a_regular_file(info.st_mode);
        return false;
    }
    return _write_into(name, bytes, error);
}

#else

bool write_output_file(const QString &path, bool only_regular, const QByteArray &bytes, QString *error, Durability)
{
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile()) {
        if (only_regular || existing.isDir()) {
            *error = existing.isDir() ? QStringLiteral("it is a folder, not a file")
                                      : QStringLiteral("it is not a regular file");
            return false;
        }
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = device.errorString();
            return false;
        }
        return write_all(device, bytes, error);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    if (!write_all(file, bytes, error))
        return false;
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

#endif

} // namespace ow::levels
