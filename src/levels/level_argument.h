#pragma once
// A level file named on the command line, read the one way every command
// reads one: the name as the system opens it, as reports print it and as
// JSON carries it, and the level's text or the reason it could not be read.

#include "level_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ow::levels {

struct LevelArgument {
    QString argument;      // as given (see command_line.h for names that are not UTF-8)
    NativeFileName native; // what the system opens
    QByteArray printable;  // for a line of a report: printable_file_name()
    QString json;          // for a JSON string: json_file_name()
    // The text as read_native_level_file() gives it, or nothing with the
    // reason in `error`.
    std::optional<QString> text;
    QString error;
    // The file's bytes as they are, line ends and all (empty when it could not be read).
    QByteArray bytes;
};

// Reads the level file named by `argument`.
LevelArgument read_level_argument(const QString &argument);

} // namespace ow::levels
