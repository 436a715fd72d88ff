/*
 * Merges three versions of a level and turns the outcome into an exit status. The options are
 * checked first, then all three versions are read before anything is written, so the output may be
 * one of the inputs. If each version is a plain level, the grids are merged cell by cell, the
 * result is written and the conflicts are reported after it. The first version that is not sends
 * all three files to git's line merge instead, which ends the command with its own status.
 */
#include "merge_command.h"

#include "command_line.h"
#include "git.h"
#include "level_argument.h"
#include "level_file_merge.h"
#include "output_stream.h"

#include <array>
#include <optional>

namespace ow::levels {

namespace {

const char *const MERGE_HELP =
    "Merges the changes from BASE to THEIRS into OURS, cell by cell: a cell\n"
    "changed on one side takes that side's value, one changed the same way on\n"
    "both takes it, and one changed differently on both is a conflict that keeps\n"
    "ours. A result that breaks a rule of the level that neither side broke (two\n"
    "bears, a candy cut off, ...) is a conflict too. The result is always a level\n"
    "as the editor writes it, with the line ends of OURS. Conflicts are reported\n"
    "on standard error, one per line:\n"
    "\n"
    "  OUT:LINE:COLUMN: error: (X, Y) was changed on both sides: ... [merge-conflict]\n"
    "  OUT:LINE:COLUMN: error: MESSAGE [RULE]          (a rule the merge broke)\n"
    "\n"
    "A version that is not a plain level (unreadable, misshapen, with conflict\n"
    "markers or notes) is merged line by line by 'git merge-file' instead.\n"
    "\n"
    "Options:\n"
    "  -o OUT       write the result to OUT ('-' for standard output)\n"
    "  --git        run as git's merge driver: BASE OURS THEIRS are git's %O %A\n"
    "               %B, PATH its %P; the result replaces OURS and reports name PATH\n"
    "  -h, --help   show this help\n"
    "\n"
    "Exit status: 0 for a clean merge, 1 for a conflict (never more, which git\n"
    "would take for a crash), 2 for a usage error, trouble running git for the\n"
    "line merge, or a result that cannot be written.\n"
    "'razirava-levels git-setup' makes git use this command for level files.\n";

// git merge-file returns the number of conflicts (at most 127), or a
// negative number (255 here) when it fails.
constexpr int MERGE_FILE_MOST_CONFLICTS = 127;

// Indexed by side, in the same order as the versions and grids in run_merge().
const char *const ROLES[] = {"BASE", "OURS", "THEIRS"};

void _say(QIODevice &err, const QByteArray &what)
{
    err.write(QByteArray(PROGRAM_NAME) + ": merge: " + what + '\n');
}

// The result to OUT, or to standard output for "-"; false once said on `err`.
bool _write_result(const QString &out_argument, const QByteArray &bytes, QIODevice &out, QIODevice &err)
{
    // write_output() gives an exit status, so 0 means success here.
    if (out_argument == QStringLiteral("-"))
        return write_output(out, err, bytes, "the merged level") == 0;
    QString error;
    if (write_level_bytes(out_argument, bytes, &error))
        return true;
    _say(err, printable_file_name(out_argument) + ": the result could not be written: " + error.toUtf8());
    return false;
}

// git's own line merge of the three files. As a driver, in place in ours,
// with the labels git itself gives when it does not know the branches (as
// git checkout --conflict=merge does); otherwise on standard output, which
// goes to OUT, with git's default labels, the file names.
int _merge_lines(const std::array<LevelArgument, 3> &versions, bool driver, const QString &out_argument, QIODevice &out,
                 QIODevice &err)
{
    QStringList arguments{QStringLiteral("merge-file")};
    if (driver)
        arguments << QStringLiteral("-L") << QStringLiteral("ours") << QStringLiteral("-L") << QStringLiteral("base")
                  << QStringLiteral("-L") << QStringLiteral("theirs");
    else
        arguments << QStringLiteral("-p");
    // git merge-file wants the current file first, then the base, then the other, hence 1, 0, 2.
    // After "--" a file name that starts with a dash is not taken for an option.
    arguments << QStringLiteral("--") << versions[1].argument << versions[0].argument << versions[2].argument;
    const GitRun git = run_git(arguments);
    // A status of 3 is three conflicts and a usable result; 255 is a failure, after which nothing
    // is written to OUT.
    if (!git.ran || git.status > MERGE_FILE_MOST_CONFLICTS) {
        _say(err, git_failure(git).toUtf8());
        return 2;
    }
    // Passed on even after success, since git may have said something about the conflicts.
    err.write(git.err);
    // As a driver git has already rewritten ours in place, so there is no output to store.
    if (!driver && !_write_result(out_argument, git.out, out, err))
        return 2;
    // Any number of conflicts becomes 1, because 2 already means trouble.
    return git.status == 0 ? 0 : 1;
}

} // namespace

int run_merge(const CommandCall &call)
{
    QIODevice &err = call.err;
    CommandOptions options(call, MERGE_HELP);
    const QCommandLineOption out_option(QStringLiteral("o"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption git_option(QStringLiteral("git"));
    options.add({out_option, git_option});
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList files = options.operands();
    const bool driver = options.is_set(git_option);
    if (driver && options.is_set(out_option))
        return options.usage_error(QStringLiteral("--git writes the result into OURS; -o is not for it"));
    // The counts are checked before any use of files[], which is indexed up to 3 for a driver and
    // up to 2 otherwise.
    if (driver && files.size() != 4)
        return options.usage_error(QStringLiteral("--git takes BASE OURS THEIRS PATH"));
    if (!driver && files.size() != 3)
        return options.usage_error(QStringLiteral("merge takes BASE OURS THEIRS"));
    if (!driver && !options.is_set(out_option))
        return options.usage_error(QStringLiteral("no -o OUT for the result"));
    // For a driver this is the OURS file that git handed over, while PATH serves only as a name in
    // messages.
    const QString out_argument = driver ? files[1] : options.value(out_option);
    // Reports point into the merged file: where git puts it, or OUT.
    const LevelArgument merged = merged_file_name(driver                                    ? files[3]
                                                      : out_argument == QStringLiteral("-") ? files[1]
                                                                                            : out_argument);

    const std::array<LevelArgument, 3> versions{read_level_argument(files[0]), read_level_argument(files[1]),
                                                read_level_argument(files[2])};
    std::array<std::optional<Grid>, 3> grids;
    // Stops at the first side that does not qualify, so with both BASE and THEIRS misshapen only
    // BASE is named.
    for (int side = 0; side < 3; ++side) {
        // Starts as the reading error, which stands when there is no text; otherwise
        // clean_level_grid() replaces it when it rejects the text.
        QString why_not = versions[side].error;
        if (versions[side].text)
            grids[side] = clean_level_grid(*versions[side].text, &why_not);
        if (grids[side])
            continue;
        _say(err,
             merged.printable + ": " + (driver ? QByteArray(ROLES[side]) : versions[side].printable)
                 + " is not a plain level (" + why_not.toUtf8() + "); merging it line by line with git merge-file");
        return _merge_lines(versions, driver, out_argument, call.out, err);
    }

    // Every grid is filled here, since a missing one has returned from the loop. The line ends
    // come from the raw bytes of OURS: if its first is CR LF, the whole result gets CR LF.
    const LevelFileMerge merge = merge_level_file(*grids[0], *grids[1], *grids[2], line_end_of(versions[1].bytes));
    // Written before the conflicts are reported, so a conflicted merge still leaves a complete
    // level behind, and trouble with the report does not lose it.
    if (!_write_result(out_argument, merge.text, call.out, err))
        return 2;
    QString error;
    if (!report_conflicts(merge.merge, merged, err, &error)) {
        report_unwritten(err, "the report", error);
        return 2;
    }
    // Conflicts give 1 however many there are, the same as after a line merge.
    return merge.merge.clean() ? 0 : 1;
}

} // namespace ow::levels
