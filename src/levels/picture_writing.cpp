#include "picture_writing.h"

#include "command_line.h"
#include "level_file.h"
#include "temporary_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ow::levels {

const char *const OUT_OF_MEMORY = "out of memory";

namespace {

#ifdef Q_OS_UNIX

// A pipe, a device or a terminal named as the output: opened and written
// into as it is (a FIFO waits for its reader, as it should).
bool _write_into(const QByteArray &name, const QByteArray &png, QString *error)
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
    const bool written = write_all(file, png, error);
    file.close();
    if (::close(fd) != 0 && written) {
        *error = qt_error_string(errno);
        return false;
    }
    return written;
}

// A regular file (or none yet) at `name`: written aside and renamed over it.
// A symbolic link stays a link, and the file it leads to gets the picture
// with the permissions it had; a new file gets those of any new file.
bool _replace(const QByteArray &name, const struct stat *existing, const QByteArray &png, QString *error)
{
    QByteArray target = name;
    if (existing) {
        char resolved[PATH_MAX];
        if (::realpath(name.constData(), resolved))
            target = resolved;
        // A picture made read-only is kept, as an editor keeps such a file,
        // although the folder would let it be replaced.
        if (::access(target.constData(), W_OK) != 0) {
            *error = qt_error_string(errno);
            return false;
        }
    }
    TemporaryFile temporary(target);
    if (temporary.handle() < 0) {
        *error = temporary.error();
        return false;
    }
    if (existing && ::fchmod(temporary.handle(), existing->st_mode & 07777) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
    QFile file;
    if (!file.open(temporary.handle(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        *error = file.errorString();
        return false;
    }
    if (!write_all(file, png, error))
        return false;
    file.close();
    if (!temporary.commit()) {
        *error = temporary.error();
        return false;
    }
    return true;
}

bool _write_file(const PictureTarget &target, const QByteArray &png, QString *error)
{
    const QByteArray name = native_file_name(target.path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT) {
            *error = qt_error_string(errno); // a loop of links, a file where a folder should be, …
            return false;
        }
        return _replace(name, nullptr, png, error);
    }
    if (S_ISREG(info.st_mode))
        return _replace(name, &info, png, error);
    // In a folder, a name that is taken by something else is that picture's
    // failure: the run goes on with the others instead of waiting on a pipe.
    if (target.kind == PictureTarget::Kind::IN_FOLDER) {
        *error = not_a_regular_file(info.st_mode);
        return false;
    }
    return _write_into(name, png, error);
}

#else

bool _write_file(const PictureTarget &target, const QByteArray &png, QString *error)
{
    const QFileInfo existing(target.path);
    if (existing.exists() && !existing.isFile()) {
        if (target.kind == PictureTarget::Kind::IN_FOLDER || existing.isDir()) {
            *error = existing.isDir() ? QStringLiteral("it is a folder, not a file")
                                      : QStringLiteral("it is not a regular file");
            return false;
        }
        QFile device(target.path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = device.errorString();
            return false;
        }
        return write_all(device, png, error);
    }
    QSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    if (!write_all(file, png, error))
        return false;
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

#endif

} // namespace

std::optional<QByteArray> encode_png(const QImage &image, QString *error)
{
    if (image.isNull()) {
        *error = QString::fromLatin1(OUT_OF_MEMORY);
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        // Writing into memory fails only when memory runs out.
        *error = writer.error() == QImageWriter::UnsupportedFormatError ? writer.errorString()
                                                                        : QString::fromLatin1(OUT_OF_MEMORY);
        return std::nullopt;
    }
    return png;
}

bool write_picture(const PictureTarget &target, const QByteArray &png, QIODevice &out, QIODevice &err, QString *error)
{
    switch (target.kind) {
    case PictureTarget::Kind::STANDARD_OUTPUT:
        return write_all(out, png, error);
    case PictureTarget::Kind::STANDARD_ERROR:
        return write_all(err, png, error);
    case PictureTarget::Kind::NAMED:
    case PictureTarget::Kind::IN_FOLDER:
        break;
    }
    return _write_file(target, png, error);
}

} // namespace ow::levels
