// The one table of razirava-levels' commands (see command_kit.h): dispatch,
// the program's help and its usage lines, each command's parser and the
// options and exit statuses of its --help all come from it.

#include "command_kit.h"

#include "check_command.h"
#include "diff_command.h"
#include "git_setup_command.h"
#include "merge_command.h"
#include "render_loader.h"
#include "resolve_command.h"
#include "route_command.h"

namespace ow::levels {

// The option rows and the run functions have to agree. run_check asks for "format", "json",
// "quiet" and "ignore", which are the long names spelled here with their dashes, and it supplies
// the default "lines" itself, so the default named in the help text is a second copy to keep in
// step. A nullptr in the middle of an option row marks a switch without a value, as for --json,
// while a text such as "FORMAT" names the value it takes. resolve has no options of its own and
// passes an empty list, which keeps its exit statuses in the right position.
const std::vector<Command> &commands()
{
    // Each row: the name, the synopsis, the summary, the function, whether it
    // needs an application object, the options and the exit statuses (see
    // command_kit.h).
    static const std::vector<Command> table{
        {"check",
         "razirava-levels check [--format FORMAT | --json] [--quiet] [--ignore RULE,...] FILE...",
         "report what is wrong with each level (and its cells git still holds in conflict)",
         run_check,
         false,
         {{"--format", "FORMAT",
           "how to write the findings: lines (the default, as above),\n"
           "json (one JSON array), github (GitHub Actions annotations),\n"
           "sarif (SARIF 2.1.0, for code scanning) or gitlab (GitLab's\n"
           "Code Quality report)"},
          {"--json", nullptr, "the same as --format json"},
          {"--ignore", "RULE[,RULE...]",
           "leave the findings of these rules out of the report, the\n"
           "summary and the exit status, for a level that relies on\n"
           "what the rules do not model (a lift of moving bricks);\n"
           "may be given more than once"},
          {"-q, --quiet", nullptr, "print no summary line on standard error"}},
         {{0, "when no finding is an error (warnings allowed)"},
          {1, "when one is"},
          {2, "for a usage error, a file that cannot be read or a report that cannot be written"}}},
        {"render",
         "razirava-levels render [--cell-size N] [--board] [--diff OLD | --route] FILE... -o OUT",
         "write a PNG picture of each level",
         run_render_module,
         true,
         {{"--cell-size", "N", "edge of a cell in pixels, 1 to 98 (default 20)"},
          {"--board", nullptr,
           "the whole board: the grid, the gap row (transparent where\n"
           "the editor shows the window) and the palette, 28N x 22N;\n"
           "without it the 19 rows of the grid only, 28N x 19N"},
          {"-o", "OUT",
           "the PNG to write; - writes it to standard output; a folder\n"
           "(DIR/, or one that exists) takes DIR/NAME.png for each FILE"},
          {"--diff", "OLD",
           "draw the one FILE given with every cell that differs from\n"
           "the level OLD framed in magenta, a colour no tile has; all\n"
           "else exactly as without it (for reviews and CI artifacts)"},
          {"--route", nullptr,
           "draw over each level the run 'razirava-levels route' finds:\n"
           "a green line through the cells from the bear to the door,\n"
           "each leg right of the middle as the bear goes with an\n"
           "arrowhead halfway, and each candy's number in the order\n"
           "collected; for a level that cannot be finished, every cell\n"
           "check's errors name framed in magenta, and on standard\n"
           "error each error no frame can show; all else exactly as\n"
           "without it"}},
         {{0, "when every picture was written"},
          {2,
           "for a usage error, a file that cannot be read, missing tile pictures or a picture that cannot be "
           "drawn (out of memory) or written (the other files are still drawn)"}}},
        {"route",
         "razirava-levels route [--json] FILE",
         "find a run through every candy to the door",
         run_route,
         false,
         {{"--json", nullptr,
           "print one JSON object instead: \"file\", \"route\" (the cells\n"
           "[X, Y] from the start to the door, or null), \"candies\" (in\n"
           "the order collected, or null), \"moves\" (or null) and \"findings\""}},
         {{0, "when the level can be finished"},
          {1, "when it cannot"},
          {2, "for a usage error, a file that cannot be read or output that cannot be written"}}},
        {"diff",
         "razirava-levels diff [--json] OLD NEW | --textconv FILE",
         "list the cells that differ between two levels",
         run_diff,
         false,
         {{"--json", nullptr, "print one JSON array of changed cells instead"},
          {"--textconv", "FILE",
           "print FILE as one line per cell, '(X, Y) TYPE', for git's\n"
           "diff: with 'git config diff.razirava.textconv\n"
           "\"razirava-levels diff --textconv\"' and '*.txt diff=razirava'\n"
           "in .gitattributes, git diff, git log -p and git show list a\n"
           "changed cell as '-(X, Y) OLD-TYPE' and '+(X, Y) NEW-TYPE',\n"
           "and --word-diff as one line; a file that is not a plain\n"
           "level (a README, a level with a note, one git left\n"
           "conflicted, one too large or not UTF-8) is printed as\n"
           "it is, so git shows its text"}},
         {{0, "when the levels are the same"},
          {1, "when they differ"},
          {2, "for a usage error, a file that cannot be read or output that cannot be written"}}},
        {"merge",
         "razirava-levels merge BASE OURS THEIRS -o OUT | --git [--marker-size N] BASE OURS THEIRS PATH",
         "merge three versions of a level cell by cell (git's merge driver)",
         run_merge,
         false,
         {{"-o", "OUT",
           "write the result to OUT ('-' or /dev/stdout for standard\n"
           "output; a pipe or a device is written into)"},
          {"--git", nullptr,
           "run as git's merge driver: BASE OURS THEIRS are git's %O\n"
           "%A %B, PATH its %P; the result replaces OURS and reports\n"
           "name PATH"},
          {"--marker-size", "N",
           "conflict markers of N characters in a line merge (git's\n"
           "%L, its conflict-marker-size attribute; default 7)"}},
         {{0, "for a clean merge"},
          {1, "for a conflict (never more, which git would take for a crash)"},
          {2, "for a usage error, trouble running git for the line merge, or a result that cannot be written"}}},
        {"resolve",
         "razirava-levels resolve [PATH...]",
         "finish or list again the merge of level files git holds as conflicted",
         run_resolve,
         false,
         {},
         {{0, "when every file was merged cleanly and staged"},
          {1, "when one still has conflicts or was left as git left it"},
          {2,
           "for a usage error, a PATH without a conflict, trouble with git, a file that is not a regular file in "
           "the work tree or cannot be written, or a report that cannot be written"}}},
        {"git-setup",
         "razirava-levels git-setup [--global] [PATTERN...]",
         "make git merge and diff level files with this program",
         run_git_setup,
         true,
         {{"--global", nullptr,
           "register the drivers in your own git config instead, for\n"
           "every repository, from anywhere, touching no repository;\n"
           "PATTERNs then go to your own attributes file\n"
           "(core.attributesFile, by default ~/.config/git/attributes)"}},
         {{0, "when set up"},
          {1, "when (without PATTERN) a driver named is not configured or a level file is not covered"},
          {2, "for a usage error or trouble with git or .gitattributes"}}},
        {"review",
         "razirava-levels review [--cell-size N] [--summary MD] [REVISIONS] [-- PATH...] -o OUT",
         "write one HTML page that shows every level a git change touches, before and after",
         run_review_module,
         true,
         {{"--cell-size", "N",
           "edge of a cell on the page in pixels, 1 to 49 (default 20);\n"
           "pictures are drawn at twice N, sharp on dense screens"},
          {"--summary", "MD",
           "also append the summary as GitHub-flavoured Markdown to MD\n"
           "(a CI job's \"$GITHUB_STEP_SUMMARY\")"},
          {"-o", "OUT", "the page to write; - writes it to standard output"}},
         {{0, "when the page was written and no changed level got worse"},
          {1, "when one did (an error check did not find before, or a level that could be finished and cannot)"},
          {2,
           "for a usage error, no repository, an unknown revision, or a page or summary that cannot be "
           "written"}}},
    };
    // Hands out a reference to the one static table, built on the first call, so callers share it
    // without a copy and can keep pointers to its rows until the program's statics are destroyed.
    // The exit statuses in a row describe what its function returns and do not set it. For
    // example, run_diff returns 1 when a cell differs and 2 when the report cannot be written, and
    // the diff row says the same. A change to a return value therefore needs the matching text
    // here. The application flag needs the same care: git-setup finds its own path through
    // QCoreApplication, so its row must stay true.
    return table;
}

// Beside the table, for it names every command in it as "(NAME)"; the
// program's help prints it above the list of commands.
const char *const PROGRAM_INTRO =
    "Checks Ostrawick level files as the level editor reads them (check), draws\n"
    "them as the editor shows them (render), finds one run through every candy\n"
    "to the door (route), compares two versions cell by cell (diff), merges\n"
    "three cell by cell as git's merge driver (merge), finishes\n"
    "the merges of level files git left conflicted (resolve), sets a\n"
    "repository up so that git merges and diffs levels with this program\n"
    "(git-setup), and shows every level a git change touches, drawn before and\n"
    "after, on one page for a review (review).\n";

} // namespace ow::levels
