#include "resolve_command.h"

#include "command_line.h"
#include "git.h"
#include "level_file.h"
#include "level_file_merge.h"
#include "output_stream.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace ow::levels {

namespace {

const char *const RESOLVE_HELP =
    "Finishes the merge of level files that git merged line by line, leaving\n"
    "conflict markers, because the level merge driver did not run. For each\n"
    "conflicted file it reads the three versions (base, ours, theirs) from git's\n"
    "index, merges them cell by cell as 'razirava-levels merge' does and writes\n"
    "the result over the file. A clean result is staged (git add); one with\n"
    "conflicts is written with ours kept at each conflict, its conflicts listed\n"
    "as merge lists them, and left unstaged.\n"
    "\n"
    "PATH is a file or folder (any git pathspec) among the conflicted ones; with\n"
    "none, every conflicted file whose three versions are level files.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this help\n"
    "\n"
    "Exit status: 0 when every file was merged cleanly and staged, 1 when one\n"
    "still has conflicts or was left as git left it, 2 for a usage error, a PATH\n"
    "without a conflict, trouble with git, or a file that cannot be written.\n";

// One file of `git ls-files -u`: its path (as git prints it, relative to the
// current folder) and the blob of each stage, empty where a side has none.
struct Conflicted {
    QByteArray path;
    std::array<QByteArray, 3> blobs; // stages 1, 2, 3: base, ours, theirs
    bool regular = true;             // no symbolic link or submodule on any side
};

const char *const REGULAR_FILE_MODES[] = {"100644", "100755"};

// Parses `git ls-files -u -z`: "MODE SHA STAGE\tPATH" per entry, the stages
// of one path next to each other.
std::vector<Conflicted> _parse_unmerged(const QByteArray &output)
{
    std::vector<Conflicted> files;
    for (const QByteArray &entry : split_nul(output)) {
        const qsizetype tab = entry.indexOf('\t');
        const QList<QByteArray> fields = entry.left(tab).split(' ');
        if (tab < 0 || fields.size() != 3)
            continue;
        const QByteArray path = entry.mid(tab + 1);
        const int stage = fields[2].toInt();
        if (stage < 1 || stage > 3)
            continue;
        if (files.empty() || files.back().path != path)
            files.push_back({path, {}, true});
        files.back().blobs[stage - 1] = fields[1];
        files.back().regular =
            files.back().regular && (fields[0] == REGULAR_FILE_MODES[0] || fields[0] == REGULAR_FILE_MODES[1]);
    }
    return files;
}

// The content of every blob named that is small enough to be a level: one
// `git cat-file --batch-check` tells the sizes ("SHA TYPE SIZE\n" per blob),
// one `git cat-file --batch` gives those blobs ("SHA TYPE SIZE\nCONTENT\n";
// "SHA missing\n" for none), so that a conflicted video is never read.
bool _read_blobs(const std::vector<Conflicted> &files, QHash<QByteArray, QByteArray> &contents, QString *error)
{
    QByteArray request;
    for (const Conflicted &file : files)
        for (const QByteArray &blob : file.blobs)
            if (!blob.isEmpty())
                request += blob + '\n';
    if (request.isEmpty())
        return true;
    const GitRun sizes = run_git({QStringLiteral("cat-file"), QStringLiteral("--batch-check")}, request);
    if (!sizes.ok()) {
        *error = git_failure(sizes);
        return false;
    }
    request.clear();
    for (const QByteArray &line : sizes.out.split('\n')) {
        const QList<QByteArray> header = line.split(' ');
        if (header.size() == 3 && header[2].toLongLong() <= MAX_LEVEL_FILE_SIZE)
            request += header[0] + '\n';
    }
    if (request.isEmpty())
        return true;
    const GitRun git = run_git({QStringLiteral("cat-file"), QStringLiteral("--batch")}, request);
    if (!git.ok()) {
        *error = git_failure(git);
        return false;
    }
    for (qsizetype at = 0; at < git.out.size();) {
        const qsizetype header_end = git.out.indexOf('\n', at);
        if (header_end < 0)
            break;
        const QList<QByteArray> header = git.out.mid(at, header_end - at).split(' ');
        at = header_end + 1;
        if (header.size() != 3)
            continue; // "SHA missing"
        const qsizetype size = header[2].toLongLong();
        contents.insert(header[0], git.out.mid(at, size));
        at += size + 1;
    }
    return true;
}

QString _missing_side(const Conflicted &file)
{
    if (file.blobs[0].isEmpty())
        return QStringLiteral("both sides added it, so there is no common version to merge from");
    if (file.blobs[1].isEmpty())
        return QStringLiteral("our side deleted it and theirs changed it");
    return QStringLiteral("their side deleted it and ours changed it");
}

struct Outcome {
    int resolved = 0;
    int conflicted = 0;
    int left = 0;
    int skipped = 0; // not levels, when no PATH was given
    bool trouble = false;
};

class Resolver
{
public:
    Resolver(QIODevice &out, QIODevice &err, bool named) : _out(out), _err(err), _named(named) {}

    void resolve(const Conflicted &file, const QHash<QByteArray, QByteArray> &contents);
    Outcome outcome;

private:
    void _say(const QByteArray &path, const QString &what)
    {
        outcome.trouble =
            write_output(_out, _err, path + ": " + what.toUtf8() + '\n', "the report") != 0 || outcome.trouble;
    }
    void _leave(const QByteArray &path, const QString &why)
    {
        ++outcome.left;
        _say(path, QStringLiteral("left as git left it: ") + why);
    }
    void _trouble(const QByteArray &path, const QString &what)
    {
        outcome.trouble = true;
        _err.write(QByteArray(PROGRAM_NAME) + ": resolve: " + path + ": " + what.toUtf8() + '\n');
    }

    QIODevice &_out;
    QIODevice &_err;
    // A file named on the command line is reported when it cannot be merged;
    // without names, conflicted files that are not levels are none of ours.
    bool _named;
};

void Resolver::resolve(const Conflicted &file, const QHash<QByteArray, QByteArray> &contents)
{
    // Git writes paths in UTF-8 on every system.
    const QString path = QString::fromUtf8(file.path);
    const QByteArray printable = printable_file_name(path);
    std::array<std::optional<Grid>, 3> grids;
    QString why_not;
    int not_a_level = -1;
    for (int side = 0; side < 3; ++side) {
        if (file.blobs[side].isEmpty())
            continue;
        const auto blob = contents.constFind(file.blobs[side]);
        const std::optional<QString> text =
            blob == contents.cend() ? std::nullopt : decode_level_bytes(*blob, &why_not);
        if (blob == contents.cend())
            why_not = QStringLiteral("it is larger than 1 MiB, too large to be a level");
        if (text)
            grids[side] = clean_level_grid(*text, &why_not);
        if (!grids[side] && not_a_level < 0)
            not_a_level = side;
    }
    if (!file.regular || not_a_level >= 0) {
        if (!_named) {
            ++outcome.skipped;
            return;
        }
        static const char *const SIDES[] = {"the base version", "our version", "their version"};
        _leave(printable,
               !file.regular ? QStringLiteral("not a file on every side")
                             : QLatin1String(SIDES[not_a_level]) + QStringLiteral(" is not a plain level (") + why_not
                       + QLatin1Char(')'));
        return;
    }
    if (!grids[0] || !grids[1] || !grids[2]) {
        _leave(printable, _missing_side(file));
        return;
    }

    // The file in the work tree, where the result goes: the line ends git
    // gave it there (where a checkout turns LF into CR LF, the versions in
    // the index have LF); ours where the work tree has no such file.
    const LevelArgument work_tree = read_level_argument(path);
    const QByteArray line_end =
        line_end_of(!work_tree.bytes.isEmpty() ? work_tree.bytes : contents.value(file.blobs[1]));
    const LevelFileMerge merge = merge_level_file(*grids[0], *grids[1], *grids[2], line_end);
    QString error;
    if (!write_level_bytes(work_tree.argument, merge.text, &error)) {
        _trouble(printable, QStringLiteral("could not be written: ") + error);
        return;
    }
    if (!merge.merge.clean()) {
        ++outcome.conflicted;
        if (!report_conflicts(merge.merge, work_tree, _out, &error)) {
            report_unwritten(_err, "the report", error);
            outcome.trouble = true;
        }
        _say(printable,
             QStringLiteral("merged cell by cell with %1 %2 (ours kept there); not staged: fix it, then git add it")
                 .arg(merge.conflicts())
                 .arg(merge.conflicts() == 1 ? QStringLiteral("conflict") : QStringLiteral("conflicts")));
        return;
    }
    const GitRun add = run_git({QStringLiteral("add"), QStringLiteral("--"), work_tree.argument});
    if (!add.ok()) {
        _trouble(printable, QStringLiteral("merged cleanly and written, but not staged: ") + git_failure(add));
        return;
    }
    ++outcome.resolved;
    _say(printable, QStringLiteral("merged cell by cell and staged"));
}

} // namespace

int run_resolve(const CommandCall &call)
{
    QIODevice &out = call.out;
    QIODevice &err = call.err;
    CommandOptions options(call, RESOLVE_HELP);
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList paths = options.operands();

    // Each PATH on its own, so that one without a conflict can be named.
    std::vector<Conflicted> files;
    bool trouble = false;
    // With none, the whole work tree, wherever in it this runs (as git status and
    // git mergetool do); paths still come relative to the current folder.
    const QStringList pathspecs = paths.isEmpty() ? QStringList{QStringLiteral(":/")} : paths;
    for (const QString &pathspec : pathspecs) {
        const GitRun git = run_git(
            {QStringLiteral("ls-files"), QStringLiteral("-u"), QStringLiteral("-z"), QStringLiteral("--"), pathspec});
        if (!git.ok()) {
            err.write(QByteArray(PROGRAM_NAME) + ": resolve: " + git_failure(git).toUtf8() + '\n');
            return 2;
        }
        const std::vector<Conflicted> found = _parse_unmerged(git.out);
        if (found.empty() && !paths.isEmpty()) {
            err.write(QByteArray(PROGRAM_NAME) + ": resolve: " + printable_file_name(pathspec)
                      + ": no conflicted file there\n");
            trouble = true;
        }
        for (const Conflicted &file : found)
            if (std::none_of(files.begin(), files.end(), [&](const Conflicted &f) { return f.path == file.path; }))
                files.push_back(file);
    }

    QHash<QByteArray, QByteArray> contents;
    QString error;
    if (!_read_blobs(files, contents, &error)) {
        err.write(QByteArray(PROGRAM_NAME) + ": resolve: " + error.toUtf8() + '\n');
        return 2;
    }
    Resolver resolver(out, err, !paths.isEmpty());
    for (const Conflicted &file : files)
        resolver.resolve(file, contents);
    const Outcome &outcome = resolver.outcome;
    if (paths.isEmpty() && outcome.resolved + outcome.conflicted + outcome.left == 0 && !outcome.trouble)
        err.write(QByteArray(PROGRAM_NAME) + ": resolve: no conflicted level file\n");
    if (outcome.skipped > 0)
        err.write(QByteArray(PROGRAM_NAME) + ": resolve: " + QByteArray::number(outcome.skipped)
                  + (outcome.skipped == 1 ? " conflicted file is no level; left as git left it\n"
                                          : " conflicted files are no levels; left as git left them\n"));
    if (trouble || outcome.trouble)
        return 2;
    return outcome.conflicted + outcome.left > 0 ? 1 : 0;
}

} // namespace ow::levels
