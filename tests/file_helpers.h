#pragma once
// Whole files written and read back by tests, byte for byte, a level to
// write, and things at a name that are not regular files.

#include "cell_types.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif
#include <sys/un.h>
#include <unistd.h>
#endif

inline bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "<unreadable>" when the file cannot be read, which no test writes.
inline QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A level that uses every character of the alphabet in every row, shifted
// from row to row, so a lost or extra cell anywhere changes the result.
inline QByteArray sample_level_text()
{
    const QByteArray alphabet = "-*@DE12GP|><^v# ";
    QByteArray text;
    for (int y = 0; y < ow::GRID_HEIGHT; ++y) {
        for (int x = 0; x < ow::GRID_WIDTH; ++x)
            text += alphabet[(x + y) % alphabet.size()];
        text += '\n';
    }
    return text;
}

// A level of the usual 551 bytes, brick and bar rows by turns.
inline QByteArray striped_level_text()
{
    QByteArray text;
    for (int y = 0; y < ow::GRID_HEIGHT; ++y)
        text += QByteArray(ow::GRID_WIDTH, y % 2 ? '-' : '*') + '\n';
    return text;
}

// What a saved level looks like on disk: saving writes the platform's line ends.
inline QByteArray on_disk(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

// The path as the recent list records it.
// What the system says of a file that is not there, as the tools report it.
inline QByteArray missing_file_reason()
{
#ifdef Q_OS_WIN
    return "File not found.";
#else
    return "No such file or directory";
#endif
}

inline QString absolute_path(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

#ifdef Q_OS_UNIX
// Makes something at `path` that is not a regular file; false if this
// system will not.
inline bool make_special(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QStringLiteral("named pipe"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QStringLiteral("device")) {
#ifdef Q_OS_LINUX
        // A node of our own for the null device, reached through a link: a
        // save that wrongly replaced it would replace only this node, never
        // the system's /dev/null. Only root may make one.
        const QByteArray node = name + ".node";
        return ::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
            && ::symlink(node.constData(), name.constData()) == 0;
#else
        return false;
#endif
    }
    if (kind == QStringLiteral("symbolic link loop"))
        return ::symlink(name.constData(), name.constData()) == 0;
    if (kind == QStringLiteral("socket")) {
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return false;
        qstrcpy(address.sun_path, name.constData());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return made;
    }
    return false;
}

// The file type bits of what `path` leads to, or of the name itself when it
// leads nowhere.
inline mode_t file_type(const QString &path)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0 && ::lstat(name.constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}
#endif
