#pragma once
// Where a command writes the one file it makes (a picture, a merged level),
// named on its command line: into a standard stream when the name is one of
// the names the system gives it, into a pipe, a device or a terminal as it
// is, and over a regular file only once the new content is complete, so that
// a failed run never leaves half a file where a good one was.

#include <QByteArray>
#include <QString>

namespace ow::levels {

enum class StandardStream { NEITHER, STANDARD_OUTPUT, STANDARD_ERROR };

// Whether a regular file written aside reaches the disk before it is
// renamed over the old one. Always for a file a user names; not for a
// temporary file a program reads back at once and throws away (git's %A of
// a merge driver: git syncs nothing of the work tree by default, and the
// sync costs more than the merge). Either way the file is never found
// half-written after a failure that is reported.
enum class Durability { SYNCED, UNSYNCED };

// Which standard stream `path` reopens (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1 and the same for 2). Opening one would give a second,
// independent description of what the stream leads to: a log opened for
// appending would be overwritten from its start, or replaced. So the caller
// writes through the stream itself. NEITHER on Windows, which has no such names.
StandardStream standard_stream_named(const QString &path);

// Writes `bytes` to the file named `path` (as given: surrogate-escaped bytes
// on Unix, see command_line.h). A regular file, or none yet, is written
// aside and renamed over the old one: a symbolic link stays a link (one that
// leads to no file yet is written through, and refused when the folder it
// leads into is missing), the file it leads to keeps its permissions (and, where the system lets this process
// give them, its owner and group), and a read-only file is refused; a file
// with other hard links, or in a folder this user may not write, is
// overwritten in place instead, as write_level_bytes() does it. Anything
// else there (a pipe, a device such as /dev/null, a terminal) is written
// into, unless `only_regular`, when it is refused. False with the reason in
// *error. The temporary file goes on the signals temporary_file.h handles.
// (Windows saves through QSaveFile, which always syncs.)
bool write_output_file(const QString &path, bool only_regular, const QByteArray &bytes, QString *error,
                       Durability durability = Durability::SYNCED);

} // namespace ow::levels
