// The one table of razirava-levels' commands (see command_kit.h): dispatch,
// the program's help and its usage lines all come from it.

#include "command_kit.h"

#include "check_command.h"
#include "diff_command.h"
#include "git_setup_command.h"
#include "merge_command.h"
#include "render_loader.h"
#include "resolve_command.h"
#include "route_command.h"

namespace ow::levels {

const std::vector<Command> &commands()
{
    static const std::vector<Command> table{
        {"check", "razirava-levels check [--format FORMAT | --json] [--quiet] [--ignore RULE,...] FILE...",
         "report what is wrong with each level (and its cells git still holds in conflict)", run_check, false},
        {"render", "razirava-levels render [--cell-size N] [--board] [--diff OLD | --route] FILE... -o OUT",
         "write a PNG picture of each level", run_render_module, true},
        {"route", "razirava-levels route [--json] FILE", "find a run through every candy to the door", run_route,
         false},
        {"diff", "razirava-levels diff [--json] OLD NEW | --textconv FILE",
         "list the cells that differ between two levels", run_diff, false},
        {"merge", "razirava-levels merge BASE OURS THEIRS -o OUT | --git [--marker-size N] BASE OURS THEIRS PATH",
         "merge three versions of a level cell by cell (git's merge driver)", run_merge, false},
        {"resolve", "razirava-levels resolve [PATH...]",
         "finish or list again the merge of level files git holds as conflicted", run_resolve, false},
        {"git-setup", "razirava-levels git-setup [--global] [PATTERN...]",
         "make git merge and diff level files with this program", run_git_setup, true},
    };
    return table;
}

} // namespace ow::levels
