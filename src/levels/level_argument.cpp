/*
 * Derives the names of a level file from its argument, then reads the bytes and decodes them, with
 * both steps reporting into the same error.
 */
#include "level_argument.h"

#include "command_line.h"

namespace ow::levels {

LevelArgument read_level_argument(const QString &argument)
{
    LevelArgument level{argument,
                        native_file_name(argument),
                        printable_file_name(argument),
                        json_file_name(argument),
                        std::nullopt,
                        QString(),
                        QByteArray()};
    const std::optional<QByteArray> bytes = read_native_level_bytes(level.native, &level.error);
    if (bytes) {
        // Kept even when decoding fails, so test `text`, not `bytes`, for a readable level.
        level.bytes = *bytes;
        level.text = decode_level_bytes(level.bytes, &level.error);
    }
    return level;
}

} // namespace ow::levels
