/*
 * Turns file names from the command line into loaded levels, or into one worded refusal each.
 * for_each_level() goes through read_level(), which loads the file, asks level_refusal() for a
 * reason to stop and reports it. A failed read travels as an empty `text` with its reason in
 * `error`.
 */
#include "level_argument.h"

#include "command_kit.h"
#include "command_line.h"
#include "level_checks.h"

#include <algorithm>

namespace ow::levels {

LevelArgument read_level_argument(const QString &argument)
{
    // Filled by position, so the order must match the fields of LevelArgument.
    LevelArgument level{argument,
                        native_file_name(argument),
                        printable_file_name(argument),
                        json_file_name(argument),
                        std::nullopt,
                        QString(),
                        QByteArray()};
    const std::optional<QByteArray> bytes = read_native_level_bytes(level.native, &level.error);
    if (bytes) {
        // Kept even when decoding then fails, so test `text`, not `bytes`, for success.
        level.bytes = *bytes;
        level.text = decode_level_bytes(level.bytes, &level.error);
    }
    return level;
}

QByteArray level_refusal(const LevelArgument &level, ConflictedLevel conflicted)
{
    // Must come first: the conflict check below dereferences `text`.
    if (!level.text)
        return level.printable + ": " + level.error.toUtf8();
    if (conflicted == ConflictedLevel::REFUSED)
        if (const int line = conflict_marker_line(*level.text); line > 0)
            return level.printable + ':' + QByteArray::number(line)
                + ": git left a merge conflict in it; finish the merge first";
    return {};
}

std::optional<LevelArgument> read_level(const CommandCall &call, const QString &argument, ConflictedLevel conflicted)
{
    LevelArgument level = read_level_argument(argument);
    if (const QByteArray refusal = level_refusal(level, conflicted); !refusal.isEmpty()) {
        report_error(call, refusal);
        return std::nullopt;
    }
    return level;
}

int for_each_level(const CommandCall &call, const QStringList &arguments, ConflictedLevel conflicted,
                   const std::function<int(const LevelArgument &level)> &use)
{
    int status = 0;
    for (const QString &argument : arguments) {
        const std::optional<LevelArgument> level = read_level(call, argument, conflicted);
        // Statuses 0, 2, 1 give 2; an empty list gives 0.
        status = std::max(status, level ? use(*level) : 2);
    }
    return status;
}

} // namespace ow::levels
