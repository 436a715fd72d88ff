#include "level_argument.h"

#include "command_line.h"

namespace ow::levels {

LevelArgument read_level_argument(const QString &argument)
{
    LevelArgument level{argument, native_file_name(argument), printable_file_name(argument),
                        json_file_name(argument), std::nullopt, QString()};
    level.text = read_native_level_file(level.native, &level.error);
    return level;
}

} // namespace ow::levels
