#include "resolve_command.h"

#include "command_line.h"
#include "git.h"
#include "level_checks.h"
#include "level_file.h"
#include "level_file_merge.h"
#include "level_text.h"
#include "output_stream.h"
#include "unmerged_level.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace ow::levels {

namespace {

const CommandHelp RESOLVE_HELP{
    "Finishes the merge of level files that git holds as unmerged (from a merge,\n"
    "rebase, cherry-pick, ...), and lists the cells still in conflict. For each\n"
    "such file it reads the versions in git's index (base, ours, theirs) and\n"
    "merges them cell by cell as 'razirava-levels merge' does; both sides having\n"
    "added the file, there is no base, and each cell where the two versions\n"
    "differ is a conflict (ours kept).\n"
    "\n"
    "Only a file in which git left its conflict markers (git merged it line by\n"
    "line, because the level merge driver did not run; markers of any size, as\n"
    "the conflict-marker-size attribute sets them) is rewritten, or made again\n"
    "when it was deleted: a clean result is staged (git add); one with conflicts\n"
    "is written with ours kept at each conflict, its conflicts listed as merge\n"
    "lists them, and left unstaged. A file without markers (the merge driver's\n"
    "result, or your fix since) is never written over: its conflicts are listed\n"
    "again, and the file and the index are left as they are; nor is one with\n"
    "markers in which a line was changed since git's merge. To finish a conflict\n"
    "found after the fact: run 'razirava-levels check FILE' or 'resolve' to see\n"
    "its cells, fix them in the editor, then 'git add FILE'. A file that is the\n"
    "clean merge already (a resolve that git's index.lock stopped) is staged. One\n"
    "whose base in git's index holds markers itself (a criss-cross merge whose\n"
    "merge bases disagree) is left as git left it, saying so: merge it by hand.\n"
    "\n"
    "During a rebase, ours is the branch being rebased onto (the teammate's\n"
    "work) and theirs your commit being replayed, so the ours kept at a\n"
    "conflict is the teammate's cell, not yours. Git's -X ours and -X theirs\n"
    "never reach this merge (nor the merge driver's). 'git merge -s resolve'\n"
    "does not run the merge driver and leaves markers, which this finishes; an\n"
    "octopus merge ('git merge a b c') does not run it either and gives up on a\n"
    "level both sides changed in one row. Merge one branch at a time. A merge\n"
    "commit git makes itself runs the pre-merge-commit hook, not pre-commit,\n"
    "and cherry-pick, rebase and am run neither: only CI checks what they\n"
    "commit.\n"
    "\n"
    "PATH is a file or folder (together, one git pathspec: ':!PATH' excludes)\n"
    "among the conflicted ones; with none, every conflicted file whose versions\n"
    "are level files. Paths are those of git's work tree, wherever it is.\n"};

// One file of the work tree as resolve deals with it: its path from git's
// top level (for git), the name it opens and the name the report gives it
// (as git prints it, relative to the current folder).
struct WorkTreeFile {
    QByteArray from_top;
    LevelArgument name;
};

// Where git's work tree is and where in it this runs; resolve works on the
// files there, whatever the current folder (GIT_DIR and GIT_WORK_TREE can
// put it outside).
struct WorkTree {
    QByteArray top;
    QByteArray prefix; // "pack/" when running in pack/ of the work tree
    bool inside = true;
    // Where git was asked when that is not the current folder (the PATHs are
    // in a submodule or another worktree): names are shown from here still.
    QString asked_elsewhere = {};

    WorkTreeFile file(const QByteArray &from_top) const
    {
        QString shown;
        if (!asked_elsewhere.isEmpty())
            shown = QDir::current().relativeFilePath(file_name_argument(top + '/' + from_top));
        else if (!inside)
            shown = file_name_argument(top + '/' + from_top);
        else if (from_top.startsWith(prefix))
            shown = file_name_argument(from_top.mid(prefix.size()));
        else
            shown = file_name_argument(QByteArray("../").repeated(prefix.count('/')) + from_top);
        WorkTreeFile file{from_top, merged_file_name(shown)};
        file.name.native = native_file_name(file_name_argument(top + '/' + from_top));
        return file;
    }
};

std::optional<WorkTree> _work_tree(const QString &folder, QString *error)
{
    const GitRun git = run_git({QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree"),
                                QStringLiteral("--show-toplevel"), QStringLiteral("--show-prefix")},
                               {}, folder);
    QList<QByteArray> lines = git.out.split('\n');
    if (!git.ok() || lines.size() < 3) {
        *error = git_failure(git);
        return std::nullopt;
    }
    return WorkTree{lines[1], lines[2], lines[0] == "true", folder};
}

// Whether `pathspec` names a file or folder as it is, with no magic or
// wildcard, so that it can be told when it holds no conflict.
bool _plain_path(const QString &pathspec)
{
    return !pathspec.startsWith(QLatin1Char(':'))
        && std::none_of(pathspec.begin(), pathspec.end(), [](QChar c) { return QStringLiteral("*?[\\").contains(c); });
}

// Where resolve asks git about the PATHs, and the PATHs as git takes them
// there.
struct Asking {
    QString folder; // the current folder when empty
    QStringList pathspecs;
};

// PATHs that are plain names are asked of the repository that holds them,
// found from their own folder with their real paths (a level of a
// submodule, of a second worktree, named through a link to a clone): git
// asked from the current folder would take them for none of its own.
// Anything else (wildcards, exclusions, GIT_DIR naming the repository) is
// git's to take as it is, from the current folder.
std::optional<Asking> _asking(const QStringList &paths, QString *error)
{
    Asking asking{QString(), paths};
    if (paths.isEmpty() || qEnvironmentVariableIsSet("GIT_DIR")
        || !std::all_of(paths.begin(), paths.end(), _plain_path))
        return asking;
    QStringList real;
    QStringList tops;
    for (const QString &path : paths) {
        real << real_path(path);
        tops << repository_top(QFileInfo(real.back()).isDir() ? real.back() : QFileInfo(real.back()).path());
        if (tops.back().isEmpty())
            return asking; // in no work tree: git says so
        if (tops.back() != tops.front()) {
            *error = QString::fromUtf8(printable_file_name(paths.front()) + " and " + printable_file_name(path)
                                       + " are in different repositories; resolve the files of each on its own");
            return std::nullopt;
        }
    }
    asking.pathspecs = real;
    if (tops.front() != repository_top(QDir::currentPath()))
        asking.folder = QFileInfo(real.front()).isDir() ? real.front() : QFileInfo(real.front()).path();
    return asking;
}

struct Outcome {
    int resolved = 0;
    int conflicted = 0;
    int left = 0;
    int skipped = 0; // not levels, when no PATH was given
    bool trouble = false;
};

// What git exits with when it does not know an option.
constexpr int GIT_USAGE_ERROR = 129;

// Files with a clean merge are staged many at a time: one git add per file
// would make a large merge take minutes.
constexpr int STAGE_BATCH = 1000;

// How long staging waits for another git that holds the index's lock.
constexpr int INDEX_LOCK_WAIT_MS = 5000;
// What git exits with when it dies, as it does on a lock it cannot take.
constexpr int GIT_FATAL = 128;

// `git add ARGUMENTS`, again for a few seconds while another git holds
// index.lock: git takes it for a moment whenever it refreshes the index (an
// editor's git status in the background, every few seconds) and gives up on
// it at once. One left by a git that was killed stays an error.
GitRun _add_past_index_lock(const QStringList &arguments, const QByteArray &pathspecs, const QString &folder)
{
    // As git says it, in the locale it shares with this run.
    const QByteArray held = std::strerror(EEXIST);
    const QDeadlineTimer deadline(INDEX_LOCK_WAIT_MS);
    for (int pause_ms = 5;; pause_ms = std::min(pause_ms * 2, 100)) {
        GitRun add = run_git(arguments, pathspecs, folder, GIT_CHANGE_TIME_LIMIT_MS);
        if (!add.ran || add.status != GIT_FATAL || !add.err.contains("index.lock") || !add.err.contains(held)
            || deadline.hasExpired())
            return add;
        QThread::msleep(pause_ms);
    }
}

class Resolver
{
public:
    Resolver(const CommandCall &call, bool named, const QString &folder) : _call(call), _named(named), _folder(folder)
    {}

    void resolve(const UnmergedFile &unmerged, const WorkTreeFile &file, BlobReader &blobs);
    // Stages the files merged cleanly that are not staged yet.
    void stage();
    Outcome outcome;

private:
    void _say(const QByteArray &path, const QString &what)
    {
        outcome.trouble = write_output(_call, path + ": " + what.toUtf8() + '\n', "the report") != 0 || outcome.trouble;
    }
    void _leave(const QByteArray &path, const QString &why)
    {
        ++outcome.left;
        _say(path, QStringLiteral("left as git left it: ") + why);
    }
    void _trouble(const QByteArray &path, const QString &what)
    {
        outcome.trouble = true;
        report_error(_call, path + ": " + what.toUtf8());
    }
    void _list(const LevelFileMerge &merge, const WorkTreeFile &file)
    {
        QString error;
        if (!report_conflicts(merge, file.name, _call.out, &error)) {
            report_unwritten(_call, "the report", error);
            outcome.trouble = true;
        }
    }

    const CommandCall &_call;
    // A file named on the command line is reported when it cannot be merged;
    // without names, conflicted files that are not levels are none of ours.
    bool _named;
    QString _folder; // where git is asked
    std::vector<WorkTreeFile> _to_stage;
};

QString _conflicts(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" conflict") : QStringLiteral(" conflicts"));
}

// The file's lines as its markers are looked for. They are ASCII, but git
// writes the paths of a rename after them as they are: one side's name that
// is not UTF-8 makes the file no text, markers and all.
QString _marker_text(const QByteArray &bytes, const std::optional<QString> &text)
{
    if (text)
        return *text;
    QString lines = QString::fromLatin1(bytes);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

// The marker a line of git's conflict is ('<', '|' before the base in the
// diff3 style, '=' or '>') and its size, as the checks take them: seven or
// more, then a space or the line's end ('=' alone).
std::pair<QChar, qsizetype> _marker(QStringView line)
{
    if (line.isEmpty() || !QStringLiteral("<|=>").contains(line[0]))
        return {};
    qsizetype size = 1;
    while (size < line.size() && line[size] == line[0])
        ++size;
    if (size >= 7 && (size == line.size() || (line[0] != QLatin1Char('=') && line[size] == QLatin1Char(' '))))
        return {line[0], size};
    return {};
}

QStringList _rows(const Grid &grid)
{
    QStringList rows = QString::fromLatin1(encode_grid(grid)).split(QLatin1Char('\n'));
    rows.removeLast();
    return rows;
}

// Whether a file with git's markers is git's line merge as git left it:
// each line outside a conflict the merged level's row there, each line of a
// conflict's ours (theirs) part the row of ours (theirs). A cell a designer
// has changed since, with the markers still in, is work that writing the
// merge of the index over the file would lose.
bool _as_git_left_it(const QString &text, const StagedMerge &staged)
{
    const QStringList merged = _rows(staged.merge->merge.merged);
    const QStringList ours = _rows(staged.ours);
    const QStringList theirs = _rows(staged.theirs);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    // A side's byte-order mark starts the first row of its part, wherever
    // that part is in the file; it is no cell.
    for (QString &line : lines)
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        else if (line.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")))
            line.remove(0, 3);
    enum class Part { OUTSIDE, OURS, BASE, THEIRS } part = Part::OUTSIDE;
    qsizetype size = 0;
    int row = 0;       // in the merged level and ours
    int their_row = 0; // in theirs, within a conflict
    for (const QString &line : lines) {
        const auto [marker, marker_size] = _marker(line);
        if (part == Part::OUTSIDE && marker == QLatin1Char('<')) {
            part = Part::OURS;
            size = marker_size;
            their_row = row;
            continue;
        }
        if (part != Part::OUTSIDE && marker_size == size) {
            if (marker == QLatin1Char('|') && part == Part::OURS) {
                part = Part::BASE;
                continue;
            }
            if (marker == QLatin1Char('=') && (part == Part::OURS || part == Part::BASE)) {
                part = Part::THEIRS;
                continue;
            }
            if (marker == QLatin1Char('>') && part == Part::THEIRS) {
                part = Part::OUTSIDE;
                if (their_row != row)
                    return false;
                continue;
            }
        }
        if (part == Part::BASE)
            continue;
        const QStringList &rows = part == Part::OUTSIDE ? merged : part == Part::OURS ? ours : theirs;
        int &at = part == Part::THEIRS ? their_row : row;
        if (at >= GRID_HEIGHT || line != rows[at])
            return false;
        ++at;
    }
    return part == Part::OUTSIDE && row == GRID_HEIGHT;
}

void Resolver::resolve(const UnmergedFile &unmerged, const WorkTreeFile &file, BlobReader &blobs)
{
    const QByteArray &shown = file.name.printable;
    // What the work tree holds there: the result goes nowhere but into a
    // regular file of its own (never through a link, out of the work tree).
    QByteArray bytes;
    QString unreadable;
    bool present = false;
#ifdef Q_OS_UNIX
    struct stat info = {};
    present = ::lstat(file.name.native.constData(), &info) == 0;
    if (present && !S_ISREG(info.st_mode) && unmerged.regular) {
        _trouble(shown,
                 (S_ISLNK(info.st_mode) ? QStringLiteral("it is a symbolic link, not a regular file")
                                        : not_a_regular_file(info.st_mode))
                     + QStringLiteral(" in the work tree; left as it is"));
        return;
    }
#else
    present = QFileInfo::exists(file.name.native);
#endif
    if (present) {
        if (const std::optional<QByteArray> read = read_native_level_bytes(file.name.native, &unreadable))
            bytes = *read;
    }

    const StagedMerge staged = merge_stages(unmerged, blobs, bytes);
    if (staged.git_failed) {
        _trouble(shown, staged.why_not);
        return;
    }
    if (!staged.merge) {
        if (staged.no_level && !_named)
            ++outcome.skipped;
        else
            _leave(shown, staged.why_not);
        return;
    }
    const LevelFileMerge &merge = *staged.merge;
    if (!unreadable.isEmpty()) {
        _leave(shown, QStringLiteral("the file in the work tree cannot be read (") + unreadable + QLatin1Char(')'));
        return;
    }
    QString why_not;
    const std::optional<QString> text = decode_level_bytes(bytes, &why_not);
    const QString marker_text = _marker_text(bytes, text);
    const bool marked = conflict_marker_line(marker_text) > 0;
    // The file as a resolve stopped before `git add` (a lock on git's index)
    // left it: the clean merge of the index, to the byte. Staging it loses
    // nothing, and nothing else would finish it.
    const bool merged_before = present && bytes == merge.text && merge.merge.clean() && !merge.added_on_both;
    // A file deleted from the work tree is made again: git's markers were
    // all it held, and the merge of the index is what they stood for.
    if (present && !merged_before && !marked) {
        // Git left no markers there (the merge driver ran, or the designer
        // has been at it since): the file is someone's work, not git's, and
        // only the index tells what is still in conflict.
        ++outcome.conflicted;
        _list(merge, file);
        _say(shown,
             (merge.merge.clean()
                  ? QStringLiteral("no conflict between the versions in git's index")
                  : _conflicts(merge.conflicts()) + QStringLiteral(" between the versions in git's index"))
                 + QStringLiteral("; the file has no conflict markers and is left as it is: check it, then "
                                  "git add it"));
        return;
    }

    if (present && marked && !_as_git_left_it(marker_text, staged)) {
        ++outcome.conflicted;
        _list(merge, file);
        _say(shown,
             QStringLiteral("holds git's conflict markers and changes made since the merge, which the merge of "
                            "git's index would write over: left as it is; finish it by hand, then git add it"));
        return;
    }

    QString error;
    if (!present) {
        const qsizetype slash = file.name.native.lastIndexOf('/');
        if (slash > 0 && !QDir().mkpath(qt_file_name(file.name.native.left(slash)))) {
            _trouble(shown, QStringLiteral("was deleted, and its folder cannot be made again"));
            return;
        }
        _say(shown, QStringLiteral("deleted in the work tree; made again from the versions in git's index"));
    }
    if (!merged_before && !write_native_level_bytes(file.name.native, merge.text, &error)) {
        _trouble(shown, QStringLiteral("could not be written: ") + error);
        return;
    }
#ifdef Q_OS_UNIX
    // A replacement file takes the permissions new files get; the level
    // keeps its own (executable, read-only, ...).
    struct stat written = {};
    if (present && ::stat(file.name.native.constData(), &written) == 0
        && (written.st_mode & 07777) != (info.st_mode & 07777)
        && ::chmod(file.name.native.constData(), info.st_mode & 07777) != 0)
        _trouble(shown, QStringLiteral("written, but its permissions could not be kept: ") + qt_error_string(errno));
#endif
    if (merge.added_on_both) {
        ++outcome.conflicted;
        _list(merge, file);
        _say(shown,
             QStringLiteral("both sides added it; %1 (ours kept there); not staged: check it, then git add it")
                 .arg(cells_differ(merge.conflicts())));
        return;
    }
    if (!merge.merge.clean()) {
        ++outcome.conflicted;
        _list(merge, file);
        _say(shown,
             QStringLiteral("merged cell by cell with %1 (ours kept there); not staged: fix it, then git add it")
                 .arg(_conflicts(merge.conflicts())));
        return;
    }
    _to_stage.push_back(file);
    if (int(_to_stage.size()) >= STAGE_BATCH)
        stage();
}

void Resolver::stage()
{
    if (_to_stage.empty())
        return;
    // Pathspecs from git's top level, each taken as it is.
    QByteArray pathspecs;
    for (const WorkTreeFile &file : _to_stage)
        pathspecs += ":(top,literal)" + file.from_top + '\0';
    // A conflicted file outside a sparse checkout's folders is in the work
    // tree, but git adds it only with --sparse, as its hint says. A git older
    // than that option (status 129, a usage error) is asked without it.
    const QStringList add_arguments{QStringLiteral("add"), QStringLiteral("--pathspec-from-file=-"),
                                    QStringLiteral("--pathspec-file-nul")};
    GitRun add = _add_past_index_lock(QStringList(add_arguments) << QStringLiteral("--sparse"), pathspecs, _folder);
    if (add.ran && add.status == GIT_USAGE_ERROR && add.err.contains("sparse"))
        add = _add_past_index_lock(add_arguments, pathspecs, _folder);
    for (const WorkTreeFile &file : _to_stage) {
        if (!add.ok()) {
            _trouble(file.name.printable,
                     QStringLiteral("merged cleanly and written, but not staged: ") + git_failure(add));
            continue;
        }
        ++outcome.resolved;
        _say(file.name.printable, QStringLiteral("merged cell by cell and staged"));
    }
    _to_stage.clear();
}

} // namespace

int run_resolve(const CommandCall &call)
{
    CommandOptions options(call, RESOLVE_HELP);
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList paths = options.operands();
    const auto fail = [&](const QString &why) { return report_error(call, why.toUtf8()); };

    QString error;
    const std::optional<Asking> asking = _asking(paths, &error);
    if (!asking)
        return fail(error);
    const std::optional<WorkTree> work_tree = _work_tree(asking->folder, &error);
    if (!work_tree)
        return fail(error);
    // All PATHs as one pathspec, so that an exclusion among them excludes;
    // with none, the whole work tree, wherever in it this runs (as git
    // status and git mergetool do).
    QStringList arguments{QStringLiteral("ls-files"), QStringLiteral("-u"), QStringLiteral("-z"),
                          QStringLiteral("--full-name"), QStringLiteral("--")};
    arguments += paths.isEmpty() ? QStringList{QStringLiteral(":/")} : asking->pathspecs;
    const GitRun git = run_git(arguments, {}, asking->folder);
    if (!git.ok())
        return fail(git_failure(git));
    const std::vector<UnmergedFile> files = parse_unmerged(git.out);

    bool trouble = false;
    std::vector<WorkTreeFile> names;
    names.reserve(files.size());
    for (const UnmergedFile &file : files)
        names.push_back(work_tree->file(file.path));
    // A PATH, wherever it points, names the files under it: compared as
    // absolute paths (git's top level has no links in it, nor has the
    // current folder), or from the top level where git takes it so (when the
    // current folder is outside the work tree). Each name is made once and
    // sorted, so that each PATH is a search: thousands of paths named (a
    // shell's level*.txt) cost what naming none does.
    const auto sorted_names = [&](bool absolute) {
        QStringList sorted;
        sorted.reserve(qsizetype(names.size()));
        for (const WorkTreeFile &name : names)
            sorted << file_name_argument(absolute ? work_tree->top + '/' + name.from_top : name.from_top);
        sorted.sort();
        return sorted;
    };
    const QStringList absolute_names = paths.isEmpty() ? QStringList() : sorted_names(true);
    const QStringList top_names = paths.isEmpty() || work_tree->inside ? QStringList() : sorted_names(false);
    const auto any_under = [](const QStringList &sorted, const QString &folder) {
        if (folder == QStringLiteral("/"))
            return !sorted.isEmpty();
        // The folder itself, or the first name after "FOLDER/" that starts so.
        const QString within = folder + QLatin1Char('/');
        const auto exact = std::lower_bound(sorted.begin(), sorted.end(), folder);
        if (exact != sorted.end() && *exact == folder)
            return true;
        const auto first = std::lower_bound(sorted.begin(), sorted.end(), within);
        return first != sorted.end() && first->startsWith(within);
    };
    for (const QString &path : paths) {
        const bool found = !_plain_path(path) ? !files.empty()
                                              : any_under(absolute_names, real_path(path))
                || (!work_tree->inside && any_under(top_names, QDir::cleanPath(path)));
        if (!found) {
            report_error(call, printable_file_name(path) + ": no conflicted file there");
            trouble = true;
        }
    }

    BlobReader blobs(asking->folder);
    if (!blobs.size_up(files, &error))
        return fail(error);
    Resolver resolver(call, !paths.isEmpty(), asking->folder);
    for (std::size_t i = 0; i < files.size(); ++i)
        resolver.resolve(files[i], names[i], blobs);
    resolver.stage();
    const Outcome &outcome = resolver.outcome;
    if (paths.isEmpty() && outcome.resolved + outcome.conflicted + outcome.left == 0 && !outcome.trouble)
        report_error(call, "no conflicted level file");
    if (outcome.skipped > 0)
        report_error(call,
                     QByteArray::number(outcome.skipped)
                         + (outcome.skipped == 1 ? " conflicted file is no level; left as git left it"
                                                 : " conflicted files are no levels; left as git left them"));
    if (trouble || outcome.trouble)
        return 2;
    return outcome.conflicted + outcome.left > 0 ? 1 : 0;
}

} // namespace ow::levels
