// The one table of razirava-levels' commands (see command_kit.h): dispatch,
// the program's help and its usage lines all come from it.

#include "command_kit.h"

#include "check_command.h"
#include "render_command.h"

namespace ow::levels {

const std::vector<Command> &commands()
{
    static const std::vector<Command> table{
        {"check", "razirava-levels check [--format FORMAT | --json] [--quiet] FILE...",
         "report what is wrong with each level, one finding per line", run_check, false},
        {"render", "razirava-levels render [--cell-size N] [--board] FILE... -o OUT",
         "write a PNG picture of each level", run_render, true},
    };
    return table;
}

} // namespace ow::levels
