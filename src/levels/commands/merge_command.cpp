#include "merge_command.h"

#include "command_line.h"
#include "git.h"
#include "level_argument.h"
#include "level_file_merge.h"
#include "output_file.h"
#include "output_stream.h"
#include "pipe_reading.h"
#include "temporary_file.h"

#include <QDir>
#include <QFile>

#include <array>
#include <memory>
#include <optional>

namespace ow::levels {

namespace {

const CommandHelp MERGE_HELP{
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
    "A version may be a pipe (<(git show :1:FILE)): it is read whole first,\n"
    "within 1 MiB, and refused when nothing comes through it for a while.\n",
    nullptr,
    "'razirava-levels git-setup' makes git use this command for level files.\n"
    "\n"
    "As git's merge driver it is given no -X option of git's: 'git merge -X\n"
    "theirs' (or ours, and 'git rebase -X ...') still keeps ours at each\n"
    "conflicting cell; take a whole side with 'git checkout --theirs FILE'. An\n"
    "octopus merge ('git merge a b c') and 'git merge -s resolve' do not run the\n"
    "driver at all and merge levels line by line (the octopus gives up where\n"
    "lines conflict): merge one branch at a time.\n"
    "During a rebase, OURS is the branch being rebased onto and THEIRS your\n"
    "commit being replayed, so 'the merge keeps ours' keeps the teammate's cell.\n"
    "Both sides having added the level (git's BASE is empty), each cell where\n"
    "the two differ is a conflict that keeps ours. A merge commit git makes\n"
    "itself runs its pre-merge-commit hook, not pre-commit; cherry-pick, rebase\n"
    "and am run neither: check levels in those hooks and in CI.\n"};

// git merge-file returns the number of conflicts (at most 127), or a
// negative number (255 here) when it fails.
constexpr int MERGE_FILE_MOST_CONFLICTS = 127;

const char *const ROLES[] = {"BASE", "OURS", "THEIRS"};

// The result to OUT, or to standard output for "-" and the names that
// reopen it; false once said as the call's error.
bool _write_result(const QString &out_argument, const QByteArray &bytes, const CommandCall &call,
                   Durability durability = Durability::SYNCED)
{
    const StandardStream stream =
        out_argument == QStringLiteral("-") ? StandardStream::STANDARD_OUTPUT : standard_stream_named(out_argument);
    if (stream != StandardStream::NEITHER)
        return write_output(stream == StandardStream::STANDARD_OUTPUT ? call.out : call.err, call.err,
                            call.command.name, bytes, "the merged level")
            == 0;
    QString error;
    if (write_output_file(out_argument, false, bytes, &error, durability))
        return true;
    report_error(call, printable_file_name(out_argument) + ": the result could not be written: " + error.toUtf8());
    return false;
}

// A version as merge reads it: a pipe once and whole, any other file as
// every command reads a level.
struct Version {
    LevelArgument level;
    bool piped = false;
    // Whether its bytes are all there (a pipe's cannot be read again).
    bool read = true;
};

Version _read_version(const QString &argument)
{
    if (!is_pipe(native_file_name(argument)))
        return {read_level_argument(argument), false, true};
    Version version{merged_file_name(argument), true, false};
    LevelArgument &level = version.level;
    if (const std::optional<QByteArray> bytes = read_pipe(level.native, &level.error)) {
        version.read = true;
        level.bytes = *bytes;
        level.text = decode_level_bytes(level.bytes, &level.error);
    }
    return version;
}

#ifdef Q_OS_UNIX
// A piped version's bytes in a temporary file of their own, for git to read;
// removed with it.
std::unique_ptr<TemporaryFile> _copy_for_git(const Version &version, const char *role, const CommandCall &call)
{
    const QByteArray target = QFile::encodeName(QDir::tempPath()) + "/razirava-merge-" + QByteArray(role).toLower();
    auto copy = std::make_unique<TemporaryFile>(target);
    QString error = copy->error();
    if (copy->handle() >= 0) {
        QFile file;
        if (file.open(copy->handle(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
            && write_all(file, version.level.bytes, &error))
            return copy;
        if (error.isEmpty())
            error = file.errorString();
    }
    report_error(call, version.level.printable + ": no copy of it could be made for git merge-file: " + error.toUtf8());
    return nullptr;
}
#endif

// git's own line merge of the three files. As a driver, in place in ours,
// with the labels git itself gives when it does not know the branches (as
// git checkout --conflict=merge does); otherwise on standard output, which
// goes to OUT, with git's default labels, the file names.
int _merge_lines(const std::array<Version, 3> &versions, bool driver, int marker_size, const QString &out_argument,
                 const CommandCall &call)
{
    // git reads a pipe as empty: it gets copies of what came through.
#ifdef Q_OS_UNIX
    std::array<std::unique_ptr<TemporaryFile>, 3> copies;
#endif
    bool copied = false;
    std::array<QString, 3> files;
    for (int side = 0; side < 3; ++side) {
        files[side] = versions[side].level.argument;
        if (!versions[side].piped)
            continue;
#ifdef Q_OS_UNIX
        copies[side] = _copy_for_git(versions[side], ROLES[side], call);
        if (!copies[side])
            return 2;
        files[side] = QFile::decodeName(copies[side]->name());
        copied = true;
#endif
    }
    QStringList arguments{QStringLiteral("merge-file")};
    if (driver)
        arguments << QStringLiteral("-L") << QStringLiteral("ours") << QStringLiteral("-L") << QStringLiteral("base")
                  << QStringLiteral("-L") << QStringLiteral("theirs");
    else if (copied)
        // The labels git gives by default, the names as given, not the copies'.
        arguments << QStringLiteral("-L") << versions[1].level.argument << QStringLiteral("-L")
                  << versions[0].level.argument << QStringLiteral("-L") << versions[2].level.argument;
    if (!driver)
        arguments << QStringLiteral("-p");
    if (marker_size > 0)
        arguments << QStringLiteral("--marker-size=%1").arg(marker_size);
    arguments << QStringLiteral("--") << files[1] << files[0] << files[2];
    const GitRun git = run_git(arguments, {}, {}, GIT_CHANGE_TIME_LIMIT_MS);
    if (!git.ran || git.status > MERGE_FILE_MOST_CONFLICTS)
        return report_error(call, git_failure(git).toUtf8());
    if (!driver && !_write_result(out_argument, git.out, call))
        return 2;
    if (QString error; !write_all(call.err, git.err, &error))
        return report_unwritten(call, "the report", error);
    return git.status == 0 ? 0 : 1;
}

} // namespace

int run_merge(const CommandCall &call)
{
    QIODevice &err = call.err;
    CommandOptions options(call, MERGE_HELP);
    const QCommandLineOption &out_option = options.option("o");
    const QCommandLineOption &git_option = options.option("git");
    const QCommandLineOption &marker_option = options.option("marker-size");
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList files = options.operands();
    const bool driver = options.is_set(git_option);
    if (driver && options.is_set(out_option))
        return options.usage_error(QStringLiteral("--git writes the result into OURS; -o is not for it"));
    if (driver && files.size() != 4)
        return options.usage_error(QStringLiteral("--git takes BASE OURS THEIRS PATH"));
    if (!driver && files.size() != 3)
        return options.usage_error(QStringLiteral("merge takes BASE OURS THEIRS"));
    if (!driver && !options.is_set(out_option))
        return options.usage_error(QStringLiteral("no -o OUT for the result"));
    if (!driver && options.value(out_option).isEmpty())
        return options.usage_error(QStringLiteral("the output name is empty"));
    int marker_size = 0; // git's own
    if (options.is_set(marker_option)) {
        bool number = false;
        marker_size = options.value(marker_option).toInt(&number);
        if (!number || marker_size < 1)
            return options.usage_error(QStringLiteral("--marker-size must be a whole number from 1 up, not '%1'")
                                           .arg(options.value(marker_option)));
    }
    const QString out_argument = driver ? files[1] : options.value(out_option);
    // Reports point into the merged file: where git puts it, or OUT.
    const LevelArgument merged = merged_file_name(driver                                    ? files[3]
                                                      : out_argument == QStringLiteral("-") ? files[1]
                                                                                            : out_argument);

    const std::array<Version, 3> versions{_read_version(files[0]), _read_version(files[1]), _read_version(files[2])};
    // A pipe that could not be read cannot be merged at all; OUT stays as it was.
    for (const Version &version : versions)
        if (!version.read)
            return report_error(call, version.level.printable + ": cannot be read: " + version.level.error.toUtf8());
            // The merge may end half-way by a signal once it writes files of its own.
#ifdef Q_OS_UNIX
    remove_temporary_files_on_fatal_signals();
#endif
    // Both sides added the level under one name: git hands its driver an
    // empty base. Nothing then tells which side's cell is meant where the
    // two differ, so each such cell is a conflict (ours kept), as resolve
    // takes it, and git is told of a conflict either way, so that the
    // designer looks before `git add`.
    const bool added_on_both = driver && versions[0].level.bytes.isEmpty() && versions[0].level.error.isEmpty();
    const VersionGrids grids = version_grids(added_on_both, [&versions](int side) {
        return VersionText{versions[side].level.text, versions[side].level.error};
    });
    // Any version that is no plain level, a base with conflict markers as
    // much as any other, goes to git's line merge, which reads all three.
    if (grids.outcome != VersionGrids::Outcome::PLAIN) {
        const LevelArgument &version = versions[grids.side].level;
        // Said before the line merge, which leaves OUT alone when it cannot be.
        const QByteArray notice =
            error_line(call.command.name,
                       merged.printable + ": " + (driver ? QByteArray(ROLES[grids.side]) : version.printable)
                           + " is not a plain level (" + grids.why_not.toUtf8()
                           + "); merging it line by line with git merge-file");
        if (QString error; !write_all(err, notice, &error))
            return report_unwritten(call, "the report", error);
        return _merge_lines(versions, driver, marker_size, out_argument, call);
    }

    const LevelFileMerge merge = merge_level_file(grids, line_end_of(versions[1].level.bytes));
    // git reads its %A back at once and throws it away: not synced first.
    if (!_write_result(out_argument, merge.text, call, driver ? Durability::UNSYNCED : Durability::SYNCED))
        return 2;
    if (QString error; !report_conflicts(merge, merged, err, &error))
        return report_unwritten(call, "the report", error);
    if (added_on_both) {
        const QByteArray notice = merged.printable + ": both sides added it; "
            + cells_differ(merge.conflicts()).toUtf8() + " (ours kept there): check it, then git add it\n";
        if (QString error; !write_all(err, notice, &error))
            return report_unwritten(call, "the report", error);
        return 1;
    }
    return merge.merge.clean() ? 0 : 1;
}

} // namespace ow::levels
