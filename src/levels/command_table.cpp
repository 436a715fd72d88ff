// The one table of razirava-levels' commands (see command_kit.h): dispatch,
// the program's help and its usage lines all come from it.

#include "command_kit.h"

#include "check_command.h"
#include "diff_command.h"
#include "git_setup_command.h"
#include "merge_command.h"
#include "render_loader.h"
#include "resolve_command.h"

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
        {"merge", "razirava-levels merge BASE OURS THEIRS -o OUT | --git [--marker-size N] BASE OURS THEIRS PATH",
         "merge three versions of a level cell by cell (git's merge driver)", run_merge, false},
        {"resolve", "razirava-levels resolve [PATH...]", "finish the merge of level files git left conflicted",
         run_resolve, false},
        {"git-setup", "razirava-levels git-setup [--global] [PATTERN...]",
         "make git merge and diff level files with this program", run_git_setup, true},
    };
    return table;
}

} // namespace ow::levels
