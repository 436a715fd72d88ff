#include "attributes_file.h"

#include "level_file.h"
#include "temporary_file.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_WIN
#include <filesystem>
#include <system_error>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ow::levels {

namespace {

// Long enough for another set-up's few git config runs, short enough that a
// lock left by a killed run is soon named.
constexpr int LOCK_WAIT_MS = 5000;

QString _too_large()
{
    return QStringLiteral("it is 100 MiB or larger, and git ignores such an attributes file");
}

#ifndef Q_OS_WIN
QString _system_error(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
#endif

} // namespace

std::optional<QByteArray> read_attributes_file(const QString &path, QString *error)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QByteArray();
    if (info.isSymLink() || !info.isFile()) {
        *error = info.isSymLink() ? QStringLiteral("it is a symbolic link, which git does not read")
            : info.isDir()        ? QStringLiteral("it is a folder, not a file")
                                  : QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
#else
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return QByteArray();
        *error = _system_error(errno);
        return std::nullopt;
    }
    // Git itself refuses to follow a link here; appending through one would
    // write outside the repository.
    if (S_ISLNK(info.st_mode)) {
        *error = QStringLiteral("it is a symbolic link, which git does not read");
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = not_a_regular_file(info.st_mode);
        return std::nullopt;
    }
    // O_NONBLOCK: swapped for a FIFO after the check, it must not hang.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = fd < 0 ? _system_error(errno) : not_a_regular_file(info.st_mode);
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return std::nullopt;
    }
#endif
    if (file.size() >= ATTRIBUTES_MAX_SIZE) {
        *error = _too_large();
        return std::nullopt;
    }
    // In pieces: a read of up to the limit at once would first set aside the
    // whole 100 MiB, for a file of a few lines.
    QByteArray bytes;
    while (bytes.size() < ATTRIBUTES_MAX_SIZE) {
        const QByteArray piece = file.read(std::min<qint64>(64 * 1024, ATTRIBUTES_MAX_SIZE - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() >= ATTRIBUTES_MAX_SIZE) {
        *error = _too_large();
        return std::nullopt;
    }
    return bytes;
}

AttributesLock::AttributesLock(const QString &path) : _path(path), _lock_path(path + QStringLiteral(".lock"))
{}

AttributesLock::~AttributesLock()
{
    if (!_held)
        return;
    _release();
    QFile::remove(_lock_path);
}

// Before the lock is removed or renamed, not after: a signal in between then
// leaves the lock behind, where after it could remove another run's new one.
void AttributesLock::_release()
{
#ifdef Q_OS_UNIX
    unregister_removal_on_signal(_registration);
#endif
    _registration = -1;
}

bool AttributesLock::acquire(QString *error)
{
    const QDeadlineTimer deadline(LOCK_WAIT_MS);
    for (int pause_ms = 5;; pause_ms = std::min(pause_ms * 2, 100)) {
        // NewOnly is O_CREAT | O_EXCL: exactly one run creates the file,
        // and a link standing at its name is never followed.
        QFile lock(_lock_path);
        if (lock.open(QIODevice::NewOnly)) {
            _held = true;
#ifdef Q_OS_UNIX
            // Made by this run (exclusively), so a signal may remove it.
            _registration = register_removal_on_signal(QFile::encodeName(_lock_path));
#endif
            return true;
        }
        if (!QFileInfo::exists(_lock_path) && !QFileInfo(_lock_path).isSymLink()) {
            *error = QStringLiteral("%1 could not be created: %2").arg(_lock_path, lock.errorString());
            return false;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral(
                         "%1 exists: another git-setup is changing it, or one was stopped; remove %1 "
                         "if none is running")
                         .arg(_lock_path);
            return false;
        }
        QThread::msleep(pause_ms);
    }
}

bool AttributesLock::commit(const QByteArray &bytes, QString *error)
{
#ifdef Q_OS_WIN
    // Unbuffered: write_all then meets a short write itself and gives the
    // system's reason, where a buffered flush says only "Unknown error".
    QFile file(_lock_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || !write_all(file, bytes, error)) {
        if (error->isEmpty())
            *error = file.errorString();
        return false;
    }
    if (!file.flush()) {
        *error = file.errorString();
        return false;
    }
    file.close();
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(_lock_path.toStdWString()),
                            std::filesystem::path(_path.toStdWString()), code);
    if (code) {
        *error = QString::fromStdString(code.message());
        return false;
    }
#else
    const QByteArray lock_name = QFile::encodeName(_lock_path);
    const int fd = ::open(lock_name.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = _system_error(errno);
        return false;
    }
    // Unbuffered, as on Windows above.
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
    struct stat info = {};
    if (::lstat(QFile::encodeName(_path).constData(), &info) == 0 && S_ISREG(info.st_mode)) {
        [[maybe_unused]] const int ignored = ::fchmod(fd, info.st_mode & 07777);
    }
    if (!write_all(file, bytes, error))
        return false;
    if (!file.flush() || ::fsync(fd) != 0) {
        *error = file.error() != QFileDevice::NoError ? file.errorString() : _system_error(errno);
        return false;
    }
    file.close();
    _release();
    if (::rename(lock_name.constData(), QFile::encodeName(_path).constData()) != 0) {
        *error = _system_error(errno);
        return false;
    }
#endif
    _held = false;
    return true;
}

} // namespace ow::levels
