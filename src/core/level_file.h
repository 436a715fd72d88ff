#pragma once
// Level files on disk: reading one without ever blocking on a pipe or device
// or reading without end, and saving one without changing what the file it
// replaces is (its links, owner, group, permissions, access control list,
// extended attributes and folder). Every failure comes back as a description
// for the user; nothing here shows a dialog.

#include <QByteArray>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/types.h>
#endif

#include <optional>

class QIODevice;

namespace ow {

// A level is 551 bytes, a few more with CR LF line ends or a byte-order
// mark. The decoder skips whatever is not a cell, so a hand-edited level may
// carry notes; 1 MiB leaves room for any of that a thousand times over, yet
// reads in a moment and costs nothing to hold. Anything larger is not a level,
// and a file that keeps growing (or a special file that claims no size) is
// cut off here instead of being read until memory runs out.
constexpr qint64 MAX_LEVEL_FILE_SIZE = 1024 * 1024;

// The text of the level file at `path`, decoded as UTF-8 with CR LF and lone
// CR turned into LF; or nothing, with the reason in *error. Only regular
// files (after following symbolic links) are opened at all.
std::optional<QString> read_level_file(const QString &path, QString *error);

// A file name as the system spells it: bytes on Unix, which need not be UTF-8
// (a QString cannot carry every such name), UTF-16 on Windows.
#ifdef Q_OS_WIN
using NativeFileName = QString;
#else
using NativeFileName = QByteArray;
#endif
// The name as Qt's file classes take it (QDir, QFile): the bytes decoded on
// Unix, as they are on Windows.
QString qt_file_name(const NativeFileName &name);
// The same reading, for a name taken straight from the system (a command-line argument).
std::optional<QString> read_native_level_file(const NativeFileName &name, QString *error);
// The two steps of that reading, for bytes that come from elsewhere too (a
// version of the file kept by git): the file's bytes as they are, within the
// same limits; and those bytes decoded as above.
std::optional<QByteArray> read_native_level_bytes(const NativeFileName &name, QString *error);
std::optional<QString> decode_level_bytes(const QByteArray &bytes, QString *error);

// Whether saving to `path` would write over something: true when the name
// leads to anything, and also when it is a symbolic link that cannot be
// followed (a loop), since what is there cannot be known. A link to a file
// that does not exist yet holds nothing to lose.
bool level_file_exists(const QString &path);

// Writes the level text `text` (LF line ends; the platform's are written) to
// `path`, creating the file or replacing its whole content. Returns false with
// the reason in *error. See level_file.cpp for how an existing file is kept.
bool write_level_file(const QString &path, const QByteArray &text, QString *error);
// The same, writing `bytes` exactly as they are (line ends chosen by the caller).
bool write_level_bytes(const QString &path, const QByteArray &bytes, QString *error);

// The same for a name taken straight from the system. A name that a QString
// cannot carry (bytes that are not UTF-8) is written in place, keeping the
// file itself; only an existing regular file can be written so.
bool write_native_level_bytes(const NativeFileName &name, const QByteArray &bytes, QString *error);

// Writes every byte of `bytes` to `device` (opened unbuffered, so that each
// write reaches the system and its failure is seen here); false with the
// system's reason (a full disk, a file too large, a broken pipe) in *error.
bool write_all(QIODevice &device, const QByteArray &bytes, QString *error);

#ifdef Q_OS_UNIX
// Why a file of type `mode` (a folder, a named pipe, a device, a socket) is
// not read or written as a level or picture would be.
QString not_a_regular_file(mode_t mode);
#endif

} // namespace ow
