// The one table of razirava-levels' commands (see command_kit.h): dispatch,
// the program's help and its usage lines all come from it.

#include "command_kit.h"

#include "check_command.h"
#include "diff_command.h"
#include "render_loader.h"

namespace ow::levels {

const std::vector<Command> &commands()
{
    static const std::vector<Command> table{
        {"check", "razirava-levels check [--format FORMAT | --json] [--quiet] FILE...",
         "report what is wrong with each level, one finding per line", run_check, false},
        {"render", "razirava-levels render [--cell-size N] [--board] [--diff OLD] FILE... -o OUT",
         "write a PNG picture of each level", run_render_module, true},
        {"diff", "razirava-levels diff [--json] OLD NEW | --textconv FILE",
         "list the cells that differ between two levels", run_diff, false},
    };
    return table;
}

} // namespace ow::levels
