#pragma once
// A level file named on the command line, read the one way every command
// reads one: the name as the system opens it, as reports print it and as
// JSON carries it, and the level's text or the reason it could not be read;
// and a level refused in the same words whichever command refuses it.

#include "level_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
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

struct CommandCall;

// Reads the level file named by `argument`.
LevelArgument read_level_argument(const QString &argument);

// Whether a command goes on with a level in which git left a conflict. One
// that compares cells refuses it, for such a text reads as a garbled level;
// one that reports findings reads it, and check's conflict-marker finding
// says what is wrong.
enum class ConflictedLevel { READ, REFUSED };

// Why a command cannot go on with `level`, as its error line says it:
// "FILE: REASON" when it could not be read, "FILE:LINE: git left a merge
// conflict in it; finish the merge first" when refused for that; empty when
// it can.
QByteArray level_refusal(const LevelArgument &level, ConflictedLevel conflicted);

// Reads the level file named by `argument` for a command that goes on with
// its text: nothing, once the refusal is reported as the call's error
// (report_error(), exit status 2), when it cannot.
std::optional<LevelArgument> read_level(const CommandCall &call, const QString &argument,
                                        ConflictedLevel conflicted = ConflictedLevel::READ);

// The loop over the level files named on the command line that a command
// goes on with: each of `arguments` read in turn as read_level() reads it and
// handed to `use`, which returns the exit status for that level; one refused
// is reported as the call's error and the others still go on, so that all
// are named (as cmp and diff name both). Returns the highest status of all,
// 2 when a level was refused.
int for_each_level(const CommandCall &call, const QStringList &arguments, ConflictedLevel conflicted,
                   const std::function<int(const LevelArgument &level)> &use);

} // namespace ow::levels
