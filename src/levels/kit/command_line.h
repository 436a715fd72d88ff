#pragma once
// The arguments of razirava-levels as the system gave them, and file names
// turned back into what the system opens and into what may be printed.
//
// On Unix an argument is bytes, which need not be UTF-8; a file name among
// them must still reach open() byte for byte. So an argument is decoded as
// UTF-8 where it is valid and every other byte becomes one of the lone
// surrogates U+DC80..U+DCFF (what Python calls "surrogateescape"); the
// parser passes them through untouched, and native_file_name() gives the
// original bytes back. Qt's own decoding turns such bytes into U+FFFD, after
// which the file can no longer be found. On Windows an argument is UTF-16
// and is kept as it is.

#include "level_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ow::levels {

// All arguments, the program's name first.
QStringList command_line_arguments(int argc, char *argv[]);

// The argument a name the system gave (a path git printed) would have been,
// so that native_file_name() gives its bytes back.
QString file_name_argument(const QByteArray &name);

// The name the system opens, exactly as it was given.
NativeFileName native_file_name(const QString &argument);

// The name for a line of the report: as given (non-UTF-8 bytes too, as
// compilers print them), except that control characters, which could end the
// line or start a forged one, are written as C escapes (\n, \t, \r, \ooo).
QByteArray printable_file_name(const QString &argument);

// The name as a JSON string can carry it: bytes that are not UTF-8 (and
// unpaired UTF-16 surrogates on Windows) become U+FFFD.
QString json_file_name(const QString &argument);

} // namespace ow::levels
