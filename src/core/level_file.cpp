#include "level_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

#include <algorithm>

namespace ow {

namespace {

QString _too_large()
{
    return QStringLiteral("it is larger than %1 MiB, too large to be a level").arg(MAX_LEVEL_FILE_SIZE / (1024 * 1024));
}

// Qt's own text mode drops every CR, so a file with lone-CR line ends would
// lose its line structure; translate CR LF and lone CR to LF here instead.
QString _unify_line_ends(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

#ifdef Q_OS_UNIX

QString _system_error(int code)
{
    return qt_error_string(code);
}

// Closes the descriptor it holds unless it was closed by hand.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return _fd; }
    // close() reports errors too: on network file systems a failed write may
    // only show there.
    bool close()
    {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

// Opens `path` only if it is a regular file, so that a pipe, a device or a
// socket is never opened at all (opening a pipe blocks until a writer comes;
// opening some devices has effects of its own). O_NONBLOCK closes the gap
// between the check and the open: should the name be replaced by a pipe in
// between, the open returns at once and the second check refuses it.
int _open_regular(const QByteArray &path, int flags, QString *error)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0) {
        *error = _system_error(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = not_a_regular_file(info.st_mode);
        return -1;
    }
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = _system_error(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = S_ISREG(info.st_mode) ? _system_error(errno) : not_a_regular_file(info.st_mode);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Every byte or false: a short write is retried, and one that makes no
// progress is an error, never a success.
bool _write_all(int fd, const char *data, qint64 size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(size), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

// Overwrites the existing file itself, so that it stays the same file: its
// other hard links see the new level, and its owner, group, permissions and
// any other attributes are untouched.
//
// What this promises: a level that does not fit under the process's file
// size limit is refused before anything is written; when the new level is
// longer than the old content, the part past the old end is written first,
// so running out of disk space or quota (which only growing can do) leaves
// the old content as it was; every byte is written and flushed to the disk
// before success is reported.
// What it cannot promise, unlike the atomic replacement: a crash or power
// loss half-way, an I/O error, or a copy-on-write file system (which needs
// new room even to overwrite) can leave a mix of old and new content.
bool _write_in_place(const QByteArray &path, const QByteArray &bytes, QString *error)
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && static_cast<rlim_t>(bytes.size()) > limit.rlim_cur) {
        // The kernel would cut the write short at the limit, half-way
        // through the old content.
        *error = _system_error(EFBIG);
        return false;
    }
    FileDescriptor file(_open_regular(path, O_WRONLY, error));
    if (file.get() < 0)
        return false;
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0) {
        *error = _system_error(errno);
        return false;
    }
    const qint64 old_size = info.st_size;
    const qint64 new_size = bytes.size();
    if (new_size > old_size && !_write_all(file.get(), bytes.constData() + old_size, new_size - old_size, old_size)) {
        const int code = errno;
        // Back to the old length: the old content itself was not touched.
        [[maybe_unused]] const int ignored = ::ftruncate(file.get(), old_size);
        *error = _system_error(code);
        return false;
    }
    if (!_write_all(file.get(), bytes.constData(), std::min(old_size, new_size), 0)
        || (new_size < old_size && ::ftruncate(file.get(), new_size) != 0) || ::fsync(file.get()) != 0
        || !file.close()) {
        *error = _system_error(errno);
        return false;
    }
    return true;
}

// Whether replacing the file at `path` (described by `info`) by a new one
// would make it a different file in a way the user would notice, judged
// before anything is written. Owner and group are judged by the new file
// itself, once it exists (see write_level_file).
bool _must_write_in_place(const QString &path, const struct stat &info)
{
    // A new file takes the place of one name only; the other links would
    // keep the old level.
    if (info.st_nlink > 1)
        return true;
#ifdef Q_OS_LINUX
    // A file mounted over its name (a container given a single file) cannot
    // be renamed over: the rename fails with EBUSY.
    struct statx mount_info = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, 0, &mount_info) == 0
        && (mount_info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
        && (mount_info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return true;
#endif
    // The replacement is made beside the file the links lead to, and needs a
    // folder we may write; the file itself may still be writable.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QByteArray folder = QFile::encodeName(QFileInfo(target.isEmpty() ? path : target).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES;
}

#ifdef Q_OS_LINUX

// What `read(buffer, size)` gives (listxattr, getxattr and kin), or false
// with errno set. Read again when it grew between asking for its size and
// reading it; a size of 0 only asks for the size, so nothing is read then.
template <typename Read>
bool _read_attribute_data(Read read, QByteArray *data)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size <= 0) {
            data->clear();
            return size == 0;
        }
        data->resize(size);
        const ssize_t got = read(data->data(), size_t(size));
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        data->truncate(got);
        return true;
    }
}

// The names in a list that listxattr fills: each ends with a NUL.
QList<QByteArray> _attribute_names(const QByteArray &list)
{
    QList<QByteArray> names = list.split('\0');
    names.removeAll(QByteArray());
    return names;
}

// Attributes of the security modules: labels (SELinux, Smack), file
// capabilities, integrity hashes (IMA, EVM). A replacement file gets the
// label the system gives any new file in that folder, as it would from any
// other program; capabilities and hashes belong to the old content, and only
// a privileged process could set them anyway.
bool _left_to_the_system(const QByteArray &name)
{
    return name.startsWith("security.");
}

// Gives the new file `to` the extended attributes of the file at `from`,
// the one it is to replace, so that replacing it keeps them: its access
// control list (system.posix_acl_access, which also holds what the group
// permission bits mean), the user's own attributes (user.*), and any other
// the file system lists to this process (trusted.* for root, other system.*
// ones), none but those of _left_to_the_system excepted. Whatever the new
// file got that the old one did not have (an access control list inherited
// from the folder's default) is taken away again. False when any of that
// fails: reading user.* needs read permission on the old file, a network file
// system may refuse what it listed. A file system without extended
// attributes has none to keep.
bool _copy_attributes(const QByteArray &from, int to)
{
    QByteArray list;
    if (!_read_attribute_data([&](char *buffer, size_t size) { return ::listxattr(from.constData(), buffer, size); },
                              &list))
        return errno == ENOTSUP;
    const QList<QByteArray> names = _attribute_names(list);
    if (!_read_attribute_data([&](char *buffer, size_t size) { return ::flistxattr(to, buffer, size); }, &list))
        return errno == ENOTSUP && names.isEmpty();
    for (const QByteArray &name : _attribute_names(list))
        if (!_left_to_the_system(name) && !names.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return false;
    for (const QByteArray &name : names) {
        if (_left_to_the_system(name))
            continue;
        QByteArray value;
        if (!_read_attribute_data(
                [&](char *buffer, size_t size) { return ::getxattr(from.constData(), name.constData(), buffer, size); },
                &value)) {
            if (errno == ENODATA)
                continue; // removed since it was listed
            return false;
        }
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

#endif // Q_OS_LINUX

#endif // Q_OS_UNIX

bool _write_atomically(QSaveFile &file, const QByteArray &bytes, QString *error)
{
    // commit() only renames once every byte is written; otherwise the
    // temporary file is discarded with `file`.
    if (!write_all(file, bytes, error))
        return false;
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

#ifdef Q_OS_UNIX
QString not_a_regular_file(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}
#endif

bool write_all(QIODevice &device, const QByteArray &bytes, QString *error)
{
    // Qt reports a short write without a reason ("Unknown error"), so the
    // rest is written again, and that attempt, which makes no progress,
    // carries the system's reason.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            *error = device.errorString();
            return false;
        }
        done += written;
    }
    return true;
}

std::optional<QString> read_level_file(const QString &path, QString *error)
{
#ifdef Q_OS_WIN
    return read_native_level_file(path, error);
#else
    return read_native_level_file(QFile::encodeName(path), error);
#endif
}

QString qt_file_name(const NativeFileName &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    return QFile::decodeName(name);
#endif
}

std::optional<QString> read_native_level_file(const NativeFileName &name, QString *error)
{
    const std::optional<QByteArray> bytes = read_native_level_bytes(name, error);
    if (!bytes)
        return std::nullopt;
    return decode_level_bytes(*bytes, error);
}

std::optional<QByteArray> read_native_level_bytes(const NativeFileName &name, QString *error)
{
    QFile file;
#ifdef Q_OS_UNIX
    const int fd = _open_regular(name, O_RDONLY, error);
    if (fd < 0)
        return std::nullopt;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return std::nullopt;
    }
#else
    const QFileInfo info(name);
    if (info.exists() && !info.isFile()) {
        *error =
            info.isDir() ? QStringLiteral("it is a folder, not a file") : QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
#endif
    if (file.size() > MAX_LEVEL_FILE_SIZE) {
        *error = _too_large();
        return std::nullopt;
    }
    // One byte past the bound tells a file at the bound from a larger one,
    // whatever size it claimed. First as much as it claims and one byte
    // more, so that a small level costs a small buffer (one the size of the
    // bound is fresh memory mapped and unmapped again on every read); only
    // a file that turns out longer (growing, or one that claims no size at
    // all) is read on to the bound.
    const qint64 claimed = file.size();
    QByteArray bytes = file.read(claimed + 1);
    if (bytes.size() == claimed + 1 && file.error() == QFileDevice::NoError)
        bytes += file.read(MAX_LEVEL_FILE_SIZE + 1 - bytes.size());
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > MAX_LEVEL_FILE_SIZE) {
        *error = _too_large();
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> decode_level_bytes(const QByteArray &bytes, QString *error)
{
    // Stateless: a sequence cut off at the end of the file is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        *error = QStringLiteral("the file is not valid UTF-8 text");
        return std::nullopt;
    }
    return _unify_line_ends(text);
}

bool level_file_exists(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR && ::lstat(name.constData(), &info) == 0;
#else
    return QFileInfo::exists(path);
#endif
}

bool write_level_file(const QString &path, const QByteArray &text, QString *error)
{
#ifdef Q_OS_WIN
    QByteArray bytes = text;
    bytes.replace("\n", "\r\n");
    return write_level_bytes(path, bytes, error);
#else
    return write_level_bytes(path, text, error);
#endif
}

bool write_level_bytes(const QString &path, const QByteArray &bytes, QString *error)
{
#ifdef Q_OS_UNIX
    // Replacing the file atomically (a new file written beside it, then
    // renamed over it) is the normal way: a full disk or a crash half-way
    // never costs the user the file they had. But the new file is a different
    // file; where that would show, the existing one is written in place, as
    // careful editors do.
    const QByteArray name = QFile::encodeName(path);
    struct stat existing = {};
    const bool exists = ::stat(name.constData(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        *error = _system_error(errno); // a loop of links, a file where a folder should be, …
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        *error = not_a_regular_file(existing.st_mode);
        return false;
    }
    if (exists && _must_write_in_place(path, existing))
        return _write_in_place(name, bytes, error);
#endif
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = file.errorString();
            return false;
        }
#ifdef Q_OS_UNIX
        // The new file's owner and group are the ones this process gives new
        // files in that folder (which depends on the folder's set-group-ID
        // bit and on the system); where they are not the old file's, the file
        // would change hands. Qt gives it the old file's permission bits, but
        // on Linux its access control list and other extended attributes
        // must be copied here. Where either cannot be kept, the file is
        // written in place instead, once the new file is gone again.
        struct stat created = {};
        const bool changes_hands = exists
            && (::fstat(file.handle(), &created) != 0 || created.st_uid != existing.st_uid
                || created.st_gid != existing.st_gid);
#ifdef Q_OS_LINUX
        const bool keeps_attributes = !exists || changes_hands || _copy_attributes(name, file.handle());
#else
        const bool keeps_attributes = true;
#endif
        if (!changes_hands && keeps_attributes)
            return _write_atomically(file, bytes, error);
        file.cancelWriting();
#else
        return _write_atomically(file, bytes, error);
#endif
    }
#ifdef Q_OS_UNIX
    return _write_in_place(name, bytes, error);
#endif
}

bool write_native_level_bytes(const NativeFileName &name, const QByteArray &bytes, QString *error)
{
#ifdef Q_OS_UNIX
    const QString path = QFile::decodeName(name);
    if (QFile::encodeName(path) == name)
        return write_level_bytes(path, bytes, error);
    // Qt would open another name (U+FFFD in place of each such byte), so
    // neither its save file nor its file information can be used.
    struct stat existing = {};
    if (::stat(name.constData(), &existing) != 0) {
        *error = _system_error(errno);
        return false;
    }
    if (!S_ISREG(existing.st_mode)) {
        *error = not_a_regular_file(existing.st_mode);
        return false;
    }
    return _write_in_place(name, bytes, error);
#else
    return write_level_bytes(name, bytes, error);
#endif
}

} // namespace ow
