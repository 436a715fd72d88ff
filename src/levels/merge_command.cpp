#include "merge_command.h"

#include "command_line.h"
#include "git.h"
#include "level_file.h"
#include "level_file_merge.h"

#include <QCommandLineParser>
#include <QFile>

#include <array>
#include <optional>

namespace ow::levels {

const char *const MERGE_SYNOPSIS = "razirava-levels merge BASE OURS THEIRS -o OUT";
const char *const MERGE_DRIVER_SYNOPSIS = "razirava-levels merge --git BASE OURS THEIRS PATH";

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
    "  OUT:LINE:COLUMN: error: both sides changed (X, Y): ... [merge-conflict]\n"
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
    "Exit status: 0 for a clean merge, 1 for a conflict, 2 for a usage error or\n"
    "a file that cannot be read or written.\n"
    "'razirava-levels git-setup' makes git use this command for level files.\n";

// git merge-file returns the number of conflicts (at most 127), or a
// negative number (255 here) when it fails.
constexpr int MERGE_FILE_MOST_CONFLICTS = 127;

struct Version {
    QString argument;
    const char *role;
    std::optional<QByteArray> bytes;
    std::optional<Grid> grid;
    QString why_not;
};

bool _write_result(const QString &out_argument, const QByteArray &bytes, QIODevice &out, QString *error)
{
    if (out_argument == QStringLiteral("-")) {
        if (out.write(bytes) == bytes.size())
            return true;
        *error = out.errorString();
        return false;
    }
    return write_level_bytes(QFile::decodeName(native_file_name(out_argument)), bytes, error);
}

// git's own line merge of the three files. As a driver, in place in ours,
// with the labels git itself gives when it does not know the branches (as
// for git checkout --conflict); otherwise on standard output, which goes to
// OUT, with git's default labels, the file names.
int _merge_lines(const std::array<Version, 3> &versions, bool driver, const QString &out_argument, QIODevice &out,
                 QIODevice &err)
{
    QStringList arguments{QStringLiteral("merge-file")};
    if (driver)
        arguments << QStringLiteral("-L") << QStringLiteral("ours") << QStringLiteral("-L") << QStringLiteral("base")
                  << QStringLiteral("-L") << QStringLiteral("theirs");
    else
        arguments << QStringLiteral("-p");
    arguments << QStringLiteral("--") << versions[1].argument << versions[0].argument << versions[2].argument;
    const GitRun git = run_git(arguments);
    if (!git.ran || git.status > MERGE_FILE_MOST_CONFLICTS) {
        err.write(QByteArray(PROGRAM_NAME) + ": merge: " + git_failure(git).toUtf8() + '\n');
        return 2;
    }
    err.write(git.err);
    QString error;
    if (!driver && !_write_result(out_argument, git.out, out, &error)) {
        err.write(QByteArray(PROGRAM_NAME) + ": merge: " + printable_file_name(out_argument)
                  + ": the result could not be written: " + error.toUtf8() + '\n');
        return 2;
    }
    return git.status == 0 ? 0 : 1;
}

} // namespace

int run_merge(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    const QString command = QStringLiteral("merge");
    const QByteArray usage = usage_lines({MERGE_SYNOPSIS, MERGE_DRIVER_SYNOPSIS});
    QCommandLineParser parser;
    const QCommandLineOption out_option(QStringLiteral("o"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption git_option(QStringLiteral("git"));
    const QCommandLineOption help_option(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({out_option, git_option, help_option});
    if (!parser.parse(arguments))
        return usage_error(err, parser.errorText(), usage, command);
    if (parser.isSet(help_option)) {
        out.write(usage + MERGE_HELP);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    const bool driver = parser.isSet(git_option);
    if (driver && parser.isSet(out_option))
        return usage_error(err, QStringLiteral("--git writes the result into OURS; -o is not for it"), usage, command);
    if (driver && files.size() != 4)
        return usage_error(err, QStringLiteral("--git takes BASE OURS THEIRS PATH"), usage, command);
    if (!driver && files.size() != 3)
        return usage_error(err, QStringLiteral("merge takes BASE OURS THEIRS"), usage, command);
    if (!driver && !parser.isSet(out_option))
        return usage_error(err, QStringLiteral("no -o OUT for the result"), usage, command);
    const QString out_argument = driver ? files[1] : parser.value(out_option);
    // Reports point into the merged file: where git puts it, or OUT.
    const QString report_name = driver ? files[3] : out_argument == QStringLiteral("-") ? files[1] : out_argument;

    std::array<Version, 3> versions{{{files[0], "BASE", {}, {}, {}},
                                     {files[1], "OURS", {}, {}, {}},
                                     {files[2], "THEIRS", {}, {}, {}}}};
    const Version *not_a_level = nullptr;
    for (Version &version : versions) {
        version.bytes = read_native_level_bytes(native_file_name(version.argument), &version.why_not);
        if (version.bytes)
            version.grid = read_clean_level(*version.bytes, &version.why_not);
        if (!version.grid && !not_a_level)
            not_a_level = &version;
    }
    if (not_a_level) {
        err.write(QByteArray(PROGRAM_NAME) + ": merge: " + printable_file_name(report_name) + ": "
                  + (driver ? QByteArray(not_a_level->role) : printable_file_name(not_a_level->argument))
                  + " is not a plain level (" + not_a_level->why_not.toUtf8()
                  + "); merging it line by line with git merge-file\n");
        return _merge_lines(versions, driver, out_argument, out, err);
    }

    const LevelFileMerge merge = merge_level_file(*versions[0].grid, *versions[1].grid, *versions[2].grid,
                                                  line_end_of(*versions[1].bytes), printable_file_name(report_name));
    QString error;
    if (!_write_result(out_argument, merge.text, out, &error)) {
        err.write(QByteArray(PROGRAM_NAME) + ": merge: " + printable_file_name(out_argument)
                  + ": the result could not be written: " + error.toUtf8() + '\n');
        return 2;
    }
    err.write(merge.report);
    return merge.clean ? 0 : 1;
}

} // namespace ow::levels
