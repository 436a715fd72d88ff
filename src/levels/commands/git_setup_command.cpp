#include "git_setup_command.h"

#include "attributes_file.h"
#include "command_line.h"
#include "git.h"
#include "level_checks.h"
#include "level_file.h"
#include "level_file_merge.h"
#include "output_stream.h"
#include "temporary_file.h"
#include "unmerged_level.h"
#include "user_attributes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace ow::levels {

const char *const GIT_DRIVER_NAME = "razirava";

namespace {

const CommandHelp GIT_SETUP_HELP{
    "Sets a git repository up for level files: registers git's merge driver\n"
    "(razirava-levels merge, a cell-wise merge) and diff driver (a textconv that\n"
    "shows one line per changed cell) under the name 'razirava' in the\n"
    "repository's config, and adds a line\n"
    "\n"
    "  PATTERN merge=razirava diff=razirava -whitespace\n"
    "\n"
    "for each PATTERN (as in .gitattributes: '*.txt', 'levels/*.txt') to the\n"
    ".gitattributes at the top of the work tree, unless it is there already\n"
    "(a line of its own without -whitespace gets it). -whitespace keeps git's\n"
    "whitespace checks and fixes (git diff --check, git apply --whitespace=fix)\n"
    "away from the empty cells at a row's end. Commit .gitattributes; every clone\n"
    "needs the config too (git-setup again, or once with --global).\n"
    "\n"
    "With no PATTERN, reports whether the merge drivers that the attributes name,\n"
    "and the razirava diff driver, are configured, and names the tracked .txt\n"
    "files that read as levels but that no attribute line gives the razirava\n"
    "merge driver; changes nothing.\n"
    "\n"
    "The diff driver shows cells, and git cannot apply a patch of cell lines:\n"
    "make patches with 'git format-patch' or 'git diff --no-textconv'.\n"};

// The command git runs as the textconv: the level in, one line per cell out.
const char *const TEXTCONV_ARGUMENTS = "diff --textconv";
// "--": a path (%P) may start with "-".
const char *const MERGE_DRIVER_ARGUMENTS = "merge --git --marker-size %L -- %O %A %B %P";
const char *const MERGE_DRIVER_TITLE = "Ostrawick levels, merged cell by cell by razirava-levels";
// The attributes of a level file's line, after its pattern.
const char *const LEVEL_ATTRIBUTES = "merge=razirava diff=razirava -whitespace";
const char *const NO_WHITESPACE = "-whitespace";

// Merge drivers git has without any config.
const char *const BUILT_IN_MERGE_DRIVERS[] = {"text", "binary", "union"};

// This program as it was started: by the name found on PATH (the link in
// bin that a package installs, which stays where it is across upgrades) or
// by its path made absolute, the same as git will start it from anywhere.
QString _program_path()
{
    const QString started = QCoreApplication::arguments().value(0);
    const QString found = started.contains(QLatin1Char('/')) || started.contains(QLatin1Char('\\'))
        ? QFileInfo(started).absoluteFilePath()
        : QStandardPaths::findExecutable(started);
    const QString path = QFileInfo(found).isFile() ? found : QCoreApplication::applicationFilePath();
    return QDir::fromNativeSeparators(path);
}

// Git runs drivers through the shell (sh, also on Windows), so the program's
// path is quoted for it: in single quotes, a single quote as '\''.
QString _shell_quoted(const QString &path)
{
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Git replaces %O, %A, %B, %P, %L in a merge driver's command before the
// shell sees it, inside quotes too: a '%P' in the program's folder would
// become the level's name, unquoted. '%%' is git's literal '%'.
QString _merge_command_quoted(const QString &path)
{
    QString quoted = _shell_quoted(path);
    return quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// The program's path as a quoted driver command starts with it, or empty.
QString _shell_unquoted_program(const QString &command)
{
    QString path;
    qsizetype i = 0;
    while (i < command.size() && command[i] == QLatin1Char('\'')) {
        const qsizetype end = command.indexOf(QLatin1Char('\''), i + 1);
        if (end < 0)
            return {};
        path += command.mid(i + 1, end - i - 1);
        i = end + 1;
        if (command.mid(i, 2) != QStringLiteral("\\'"))
            break;
        path += QLatin1Char('\'');
        i += 2;
    }
    return i < command.size() && command[i] == QLatin1Char(' ') ? path : QString();
}

// A pattern as a .gitattributes line spells it: in C-style double quotes
// when it holds a space, a quote or a backslash or starts like a comment.
QByteArray _attribute_pattern(const QString &pattern)
{
    const QByteArray bytes = pattern.toUtf8();
    bool quote = bytes.startsWith('#');
    for (const char ch : bytes)
        quote = quote || ch == ' ' || ch == '\t' || ch == '"' || ch == '\\';
    if (!quote)
        return bytes;
    QByteArray quoted = "\"";
    for (const char ch : bytes) {
        if (ch == '"' || ch == '\\')
            quoted += '\\';
        quoted += ch == '\t' ? QByteArray("\\t") : QByteArray(1, ch);
    }
    return quoted + '"';
}

// The words of a .gitattributes line: its pattern (quotes kept) and
// attributes; none for a comment, a blank line or one too long for git.
QList<QByteArray> _attribute_words(QByteArray line)
{
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#') || line.size() >= ATTRIBUTES_MAX_LINE)
        return {};
    qsizetype pattern_end = -1;
    for (qsizetype i = 0; i < line.size() && pattern_end < 0; ++i)
        if (line[i] == ' ' || line[i] == '\t')
            pattern_end = i;
    if (line.startsWith('"')) {
        pattern_end = 1;
        while (pattern_end < line.size() && line[pattern_end] != '"')
            pattern_end += line[pattern_end] == '\\' ? 2 : 1;
        ++pattern_end;
    }
    QList<QByteArray> words{line.left(pattern_end < 0 ? line.size() : pattern_end)};
    if (pattern_end >= 0)
        for (const QByteArray &word : line.mid(pattern_end).simplified().split(' '))
            if (!word.isEmpty())
                words += word;
    return words;
}

void _fail(const CommandCall &call, const QString &problem)
{
    report_error(call, problem.toUtf8());
}

// The top of the work tree this runs in, or nothing (said as the call's error).
std::optional<QString> _work_tree(const CommandCall &call)
{
    const GitRun git = run_git({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (!git.ok() || git.out.trimmed().isEmpty()) {
        _fail(call,
              git.ran ? QStringLiteral("not in the work tree of a git repository (%1)").arg(git_failure(git))
                      : git_failure(git));
        return std::nullopt;
    }
    // The name up to git's line end, blanks too: "levels " is another folder
    // than "levels".
    QByteArray name = git.out;
    if (name.endsWith('\n'))
        name.chop(1);
    // Every file of the work tree is named from here on through Qt, which
    // spells names in UTF-8: a name that is not would become another
    // folder's, and .gitattributes would be made there.
    const QString top = QString::fromUtf8(name);
    if (top.toUtf8() != name) {
        report_error(call, "the work tree's folder " + printable_file_name(file_name_argument(name))
                               + " is named in bytes that are not UTF-8, so git-setup cannot name its files; "
                                 "rename the folder");
        return std::nullopt;
    }
    return top;
}

// The attributes file with a line for each pattern, each of ours upgraded to
// -whitespace; what it did goes to `said`, each line after `label`. Linear in
// the lines and patterns: each line is looked at once.
QByteArray _with_patterns(const QByteArray &existing, const QStringList &patterns, const QByteArray &label,
                          QByteArray &said)
{
    const QByteArray line_end = line_end_of(existing);
    const QByteArray merge_word = "merge=" + QByteArray(GIT_DRIVER_NAME);
    const QByteArray diff_word = "diff=" + QByteArray(GIT_DRIVER_NAME);
    QList<QByteArray> lines = existing.split('\n');
    // Each pattern's first line that names both drivers.
    QHash<QByteArray, qsizetype> ours;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> words = _attribute_words(lines[i]);
        if (!words.isEmpty() && words.contains(merge_word) && words.contains(diff_word) && !ours.contains(words[0]))
            ours.insert(words[0], i);
    }
    QList<QByteArray> added;
    for (const QString &pattern : patterns) {
        const QByteArray spelled = _attribute_pattern(pattern);
        const auto found = ours.constFind(spelled);
        if (found == ours.constEnd()) {
            const QByteArray line = spelled + ' ' + LEVEL_ATTRIBUTES;
            said += label + ": added: " + line + '\n';
            ours.insert(spelled, -1 - added.size());
            added += line;
            continue;
        }
        if (*found < 0) { // given twice
            said += label + ": already there: " + added[-1 - *found] + '\n';
            continue;
        }
        QByteArray &line = lines[*found];
        if (_attribute_words(line).contains(NO_WHITESPACE)) {
            said += label + ": already there: " + line.trimmed() + '\n';
            continue;
        }
        // Before the line's CR and any blanks at its end.
        qsizetype end = line.size();
        while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
            --end;
        line.insert(end, QByteArray(" ") + NO_WHITESPACE);
        said += label + ": upgraded: " + line.trimmed() + '\n';
    }
    QByteArray result = lines.join('\n');
    if (added.isEmpty())
        return result;
    // A last line without its line end gets one before anything follows it.
    if (!result.isEmpty() && !result.endsWith('\n') && !result.endsWith('\r'))
        result += line_end;
    for (const QByteArray &line : added)
        result += line + line_end;
    return result;
}

// How long a setting waits for another writer of the same config file.
constexpr int CONFIG_LOCK_WAIT_MS = 5000;
// What git config exits with when it cannot take the config file's lock.
constexpr int GIT_CONFIG_NOT_LOCKED = 255;

// `git config ARGUMENTS`, again for a few seconds while another writer holds
// the config file's lock: git gives up on a lock at once, and another
// git-setup (in a linked worktree, which shares the config, or --global)
// or any git writing the same file holds it for a moment.
GitRun _set_config(const QStringList &arguments)
{
    // As git says it, in the locale it shares with this run.
    const QByteArray held = std::strerror(EEXIST);
    const QDeadlineTimer deadline(CONFIG_LOCK_WAIT_MS);
    for (int pause_ms = 5;; pause_ms = std::min(pause_ms * 2, 100)) {
        GitRun git = run_git(arguments);
        if (!git.ran || git.status != GIT_CONFIG_NOT_LOCKED || !git.err.contains(held) || deadline.hasExpired())
            return git;
        QThread::msleep(pause_ms);
    }
}

// Registers the drivers in the config `scope` (--local or --global); what
// it set goes to `said` once every setting is in.
bool _register_drivers(const QString &scope, QByteArray &said, const CommandCall &call)
{
    const QString program_path = _program_path();
    const QString program = _shell_quoted(program_path);
    const QString name = QLatin1String(GIT_DRIVER_NAME);
    const QList<std::pair<QString, QString>> settings{
        {QStringLiteral("merge.%1.name").arg(name), QLatin1String(MERGE_DRIVER_TITLE)},
        {QStringLiteral("merge.%1.driver").arg(name),
         _merge_command_quoted(program_path) + QLatin1Char(' ') + QLatin1String(MERGE_DRIVER_ARGUMENTS)},
        // In a criss-cross merge git first merges the merge bases; a cell
        // conflict there would quietly become the base of the real merge and
        // hide one side's edit. As binary, git keeps their common base
        // instead, and the real merge conflicts.
        {QStringLiteral("merge.%1.recursive").arg(name), QStringLiteral("binary")},
        {QStringLiteral("diff.%1.textconv").arg(name), program + QLatin1Char(' ') + QLatin1String(TEXTCONV_ARGUMENTS)},
        // git diff of many levels is quick from the second run on.
        {QStringLiteral("diff.%1.cachetextconv").arg(name), QStringLiteral("true")},
    };
    for (const auto &[key, value] : settings) {
        const GitRun git = _set_config({QStringLiteral("config"), scope, key, value});
        if (!git.ok()) {
            _fail(call, QStringLiteral("%1 could not be set: %2").arg(key, git_failure(git)));
            return false;
        }
    }
    said += "git-setup: the merge and diff drivers '" + QByteArray(GIT_DRIVER_NAME) + "' run " + program_path.toUtf8()
        + (scope == QStringLiteral("--global") ? ", in your global config\n" : "\n");
    return true;
}

// What it did goes to `said`, for standard output, once it is done: the
// attributes file is locked and read first, then the config is written,
// then the attributes.
int _set_up(const QString &attributes_path, const QByteArray &label, const QStringList &patterns, bool global,
            QByteArray &said, const CommandCall &call)
{
    std::optional<AttributesLock> lock;
    QByteArray existing;
    QByteArray attributes;
    QByteArray attributes_said;
    if (!patterns.isEmpty()) {
        QString error;
        QDir().mkpath(QFileInfo(attributes_path).path());
        lock.emplace(attributes_path);
        if (!lock->acquire(&error)) {
            _fail(call, QString::fromUtf8(label) + QStringLiteral(" could not be locked: ") + error);
            return 2;
        }
        const std::optional<QByteArray> read = read_attributes_file(attributes_path, &error);
        if (!read) {
            _fail(call, QString::fromUtf8(label) + QStringLiteral(" could not be read: ") + error);
            return 2;
        }
        existing = *read;
        attributes = _with_patterns(existing, patterns, label, attributes_said);
    }
    if (!_register_drivers(global ? QStringLiteral("--global") : QStringLiteral("--local"), said, call))
        return 2;
    if (attributes != existing) {
        QString error;
        if (!lock->commit(attributes, &error)) {
            _fail(call, QString::fromUtf8(label) + QStringLiteral(" could not be written: ") + error);
            return 2;
        }
    }
    said += attributes_said;
    said +=
        "git-setup: git diff now shows level files cell by cell; to make a patch that git apply can apply, use "
        "'git format-patch' or 'git diff --no-textconv'\n";
    return 0;
}

// Adds the names given to merge and diff by the lines of an attributes file.
void _add_named_drivers(const QByteArray &attributes, QMap<QByteArray, QSet<QByteArray>> &named)
{
    for (const QByteArray &line : attributes.split('\n')) {
        const QList<QByteArray> words = _attribute_words(line);
        for (qsizetype i = 1; i < words.size(); ++i)
            for (const char *attribute : {"merge", "diff"})
                if (words[i].startsWith(QByteArray(attribute) + '='))
                    named[attribute].insert(words[i].mid(qstrlen(attribute) + 1));
    }
}

// Whether a level file's text reads as a level: a plain one, or one with a
// note after its cells or a stray character in them. The findings stream by
// unkept: a large text that is no level has one for nearly every character.
bool _reads_as_level(const QString &text)
{
    bool level = true;
    check_level_text(text, [&level](const LevelFinding &finding) {
        if (breaks_level_text(finding.rule))
            level = false;
    });
    return level;
}

// The name of `path` (from the top of the work tree) as the system spells it.
NativeFileName _work_tree_name(const QString &top, const QByteArray &path)
{
#ifdef Q_OS_WIN
    return top + QLatin1Char('/') + QString::fromUtf8(path);
#else
    return QFile::encodeName(top) + '/' + path;
#endif
}

// Whether anything at all (a link too) stands at `path` in the work tree.
bool _in_work_tree(const QString &top, const QByteArray &path)
{
#ifdef Q_OS_WIN
    const QFileInfo info(_work_tree_name(top, path));
    return info.exists() || info.isSymLink();
#else
    struct stat info = {};
    return ::lstat(_work_tree_name(top, path).constData(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
#endif
}

// An entry of `git ls-files -s -t`: "TAG MODE BLOB STAGE\tPATH".
struct IndexEntry {
    QByteArray path;
    QByteArray blob;
    // Marked skip-worktree (a sparse checkout leaves it out): git takes its
    // content from the index, and the work tree need not have it.
    bool skip_worktree = false;
    bool regular = false;
};

std::optional<IndexEntry> _index_entry(const QByteArray &line)
{
    const qsizetype tab = line.indexOf('\t');
    const QList<QByteArray> fields = line.left(tab).split(' ');
    if (tab < 0 || fields.size() != 4)
        return std::nullopt;
    return IndexEntry{line.mid(tab + 1), fields[2], fields[0] == "S", fields[1] == "100644" || fields[1] == "100755"};
}

// Which of the tracked `entries` read as levels: each from the work tree,
// or from the index where a sparse checkout left it out of the work tree.
// One file in memory at a time, and no blob larger than a level can be.
std::optional<std::vector<bool>> _read_as_levels(const QString &top, const std::vector<IndexEntry> &entries,
                                                 QString *error)
{
    std::vector<bool> levels(entries.size(), false);
    std::vector<size_t> in_index; // the places in `entries` of those read from the index
    std::vector<UnmergedFile> versions;
    for (size_t i = 0; i < entries.size(); ++i) {
        const IndexEntry &entry = entries[i];
        if (entry.skip_worktree && entry.regular && !_in_work_tree(top, entry.path)) {
            in_index.push_back(i);
            // Held as our side of a file, so that one run asks every size.
            versions.push_back({entry.path, {QByteArray(), entry.blob, QByteArray()}, true});
            continue;
        }
        QString unreadable;
        const std::optional<QString> text = read_native_level_file(_work_tree_name(top, entry.path), &unreadable);
        levels[i] = text && _reads_as_level(*text);
    }
    if (versions.empty())
        return levels;
    BlobReader blobs;
    if (!blobs.size_up(versions, error))
        return std::nullopt;
    for (size_t k = 0; k < versions.size(); ++k) {
        const QByteArray &blob = versions[k].blobs[1];
        if (blobs.size(blob) < 0 || blobs.size(blob) > MAX_LEVEL_FILE_SIZE)
            continue;
        const std::optional<QByteArray> bytes = blobs.read(blob, error);
        if (!bytes)
            return std::nullopt;
        QString undecodable;
        const std::optional<QString> text = decode_level_bytes(*bytes, &undecodable);
        levels[in_index[k]] = text && _reads_as_level(*text);
    }
    return levels;
}

// The names given to merge and diff by the top-level and the user's
// attributes files, and by git for every tracked file (which takes in nested
// .gitattributes too); and the tracked .txt files that read as levels but
// whose merge attribute is not ours.
bool _named_drivers(const QString &top, QMap<QByteArray, QSet<QByteArray>> &named, QList<QByteArray> &uncovered,
                    QString *error)
{
    std::optional<QByteArray> attributes = read_attributes_file(top + QStringLiteral("/.gitattributes"), error);
    if (!attributes) {
        *error = QStringLiteral(".gitattributes could not be read: ") + *error;
        return false;
    }
    _add_named_drivers(*attributes, named);
    const std::optional<UserAttributes> user = user_attributes_in(top, error);
    if (!user)
        return false;
    if (!user->path.isEmpty()) {
        const std::optional<QString> file = followed_links(user->path, error);
        attributes = file ? read_attributes_file(*file, error) : std::nullopt;
        if (!attributes) {
            *error = user->path + QStringLiteral(" could not be read: ") + *error;
            return false;
        }
        _add_named_drivers(*attributes, named);
    }
    // The index, not the work tree: a sparse checkout leaves tracked files out of it.
    const GitRun files = run_git({QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--stage"),
                                  QStringLiteral("-t"), QStringLiteral("--full-name"), QStringLiteral(":/")},
                                 {}, top);
    if (!files.ok()) {
        *error = git_failure(files);
        return false;
    }
    QByteArray paths;
    QHash<QByteArray, IndexEntry> entries;
    for (const QByteArray &line : split_nul(files.out))
        if (const std::optional<IndexEntry> entry = _index_entry(line)) {
            paths += entry->path + '\0';
            if (!entries.contains(entry->path))
                entries.insert(entry->path, *entry);
        }
    if (paths.isEmpty())
        return true;
    const GitRun check = run_git({QStringLiteral("check-attr"), QStringLiteral("-z"), QStringLiteral("--stdin"),
                                  QStringLiteral("merge"), QStringLiteral("diff")},
                                 paths, top);
    if (!check.ok()) {
        *error = git_failure(check);
        return false;
    }
    // PATH, ATTRIBUTE, VALUE for each file and attribute, merge first.
    const QList<QByteArray> fields = split_nul(check.out);
    std::vector<IndexEntry> candidates;
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        const QByteArray &value = fields[i + 2];
        if (value != "unspecified" && value != "set" && value != "unset")
            named[fields[i + 1]].insert(value);
        const QByteArray &path = fields[i];
        // Git merges a symbolic link or a submodule itself, never with a
        // driver: only a file's merge attribute matters.
        const IndexEntry entry = entries.value(path, IndexEntry{path, {}, false, false});
        if (fields[i + 1] == "merge" && value != GIT_DRIVER_NAME && path.toLower().endsWith(".txt") && entry.regular)
            candidates.push_back(entry);
    }
    const std::optional<std::vector<bool>> levels = _read_as_levels(top, candidates, error);
    if (!levels)
        return false;
    for (size_t i = 0; i < candidates.size(); ++i)
        if ((*levels)[i])
            uncovered += candidates[i].path;
    return true;
}

int _report(const QString &top, QByteArray &said, const CommandCall &call)
{
    QMap<QByteArray, QSet<QByteArray>> named;
    QList<QByteArray> uncovered;
    QString error;
    if (!_named_drivers(top, named, uncovered, &error)) {
        _fail(call, error);
        return 2;
    }
    for (const QByteArray &path : uncovered)
        said += printable_file_name(QString::fromUtf8(path)) + ": a level file that no attribute line gives the '"
            + GIT_DRIVER_NAME + "' merge driver\n";
    const QString cover = uncovered.isEmpty() ? QString()
                                              : QStringLiteral(
                                                    "%1 level file(s) not covered (named above, from the "
                                                    "top of the work tree)")
                                                    .arg(uncovered.size());
    for (const char *built_in : BUILT_IN_MERGE_DRIVERS)
        named[QByteArrayLiteral("merge")].remove(built_in);
    // Other diff drivers may be git's own (cpp, python, ...), which need no config.
    named[QByteArrayLiteral("diff")].intersect({QByteArray(GIT_DRIVER_NAME)});
    if (named.value("merge").isEmpty() && named.value("diff").isEmpty()) {
        _fail(call,
              (cover.isEmpty() ? QString() : cover + QStringLiteral("; "))
                  + QStringLiteral("no attribute names the '%1' drivers; 'razirava-levels git-setup PATTERN...' "
                                   "sets the level files up")
                        .arg(QLatin1String(GIT_DRIVER_NAME)));
        return 1;
    }

    const GitRun config = run_git({QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--get-regexp"),
                                   QStringLiteral("^(merge|diff)\\.")});
    if (!config.ran || config.status > 1) { // 1: no such key at all
        _fail(call, git_failure(config));
        return 2;
    }
    // Git prints a key with its section and variable names in lower case and
    // its subsection (the driver's name) as written; it compares them so too.
    QHash<QByteArray, QByteArray> values;
    for (const QByteArray &entry : split_nul(config.out)) {
        const qsizetype newline = entry.indexOf('\n');
        values.insert(entry.left(newline), newline < 0 ? QByteArray() : entry.mid(newline + 1));
    }
    QStringList missing;
    const std::pair<const char *, const char *> kinds[] = {{"merge", "driver"}, {"diff", "textconv"}};
    for (const auto &[attribute, key] : kinds) {
        QList<QByteArray> names = named.value(attribute).values();
        std::sort(names.begin(), names.end());
        for (const QByteArray &driver : names) {
            const QByteArray setting = QByteArray(attribute) + '.' + driver + '.' + key;
            const QByteArray command = values.value(setting);
            QString program = _shell_unquoted_program(QString::fromUtf8(command));
            if (qstrcmp(attribute, "merge") == 0)
                program.replace(QStringLiteral("%%"), QStringLiteral("%"));
            const QString label =
                QStringLiteral("%1 driver '%2'").arg(QLatin1String(attribute), QString::fromUtf8(driver));
            QString state;
            if (command.trimmed().isEmpty())
                state = QStringLiteral("not configured (%1 is not set)").arg(QString::fromUtf8(setting));
            else if (!program.isEmpty() && !QFileInfo(program).isFile())
                state = QStringLiteral("runs %1, which is not there").arg(program);
            if (state.isEmpty()) {
                said += label.toUtf8() + ": configured: " + command + '\n';
            } else {
                said += label.toUtf8() + ": " + state.toUtf8() + '\n';
                missing += label;
            }
        }
    }
    if (missing.isEmpty()) {
        if (cover.isEmpty())
            return 0;
        _fail(call,
              cover + QStringLiteral("; 'razirava-levels git-setup PATTERN...' with a pattern for them sets them up"));
        return 1;
    }
    // Another tool's driver is that tool's to set up.
    const QString ours = QStringLiteral("'%1'").arg(QLatin1String(GIT_DRIVER_NAME));
    const bool ours_missing =
        std::any_of(missing.cbegin(), missing.cend(), [&](const QString &label) { return label.endsWith(ours); });
    _fail(call,
          (cover.isEmpty() ? QString() : cover + QStringLiteral("; ")) + QStringLiteral("not configured: ")
              + missing.join(QStringLiteral(", "))
              + (ours_missing ? QStringLiteral("; 'razirava-levels git-setup PATTERN...' with the patterns in "
                                               ".gitattributes configures the %1 ones")
                                    .arg(ours)
                              : QString()));
    return 1;
}

// Why `pattern` cannot be a line of ours in .gitattributes, or empty.
QString _pattern_problem(const QString &pattern)
{
    if (pattern.trimmed().isEmpty() || pattern.startsWith(QLatin1Char('!')) || pattern.contains(QLatin1Char('\n'))
        || pattern.contains(QLatin1Char('\r')))
        return QStringLiteral("'%1' cannot be a pattern of .gitattributes").arg(pattern);
    if (pattern.startsWith(QStringLiteral("[attr]")))
        return QStringLiteral(
                   "'%1' would define an attribute macro, not name files; git-setup takes patterns of "
                   "files, such as 'levels/*.txt'")
            .arg(pattern);
    if (pattern.endsWith(QLatin1Char('/')))
        return QStringLiteral(
                   "'%1' ends with '/', and such a pattern matches no file in .gitattributes; "
                   "'%1**' names every file under the folder")
            .arg(pattern);
    if (_attribute_pattern(pattern).size() + 1 + qstrlen(LEVEL_ATTRIBUTES) >= size_t(ATTRIBUTES_MAX_LINE))
        return QStringLiteral("'%1' is too long: git ignores an attributes line of %2 bytes or more")
            .arg(pattern.left(40) + QStringLiteral("..."))
            .arg(ATTRIBUTES_MAX_LINE);
    return {};
}

// What --global cannot reach, said after what it did: a config file
// included under a condition (includeIf) names another attributes file, so
// git reads that one, not `written`, in the repositories the condition holds
// for; or `user` came from such a file, and the others read another.
QByteArray _conditional_notes(const UserAttributes &user, const QString &written)
{
    QByteArray notes;
    for (const ConditionalAttributes &other : conditional_user_attributes()) {
        const QByteArray where = "git-setup: note: where includeIf." + other.condition.toUtf8() + ".path holds, ";
        if (user.origin == QStringLiteral("file:") + other.included) {
            notes += where + "git reads " + QDir::toNativeSeparators(user.path).toUtf8()
                + ", and elsewhere another attributes file: run 'git-setup --global PATTERN...' outside those "
                  "repositories too\n";
        } else if (other.path != user.path && other.path != written) {
            notes += where
                + (other.path.isEmpty() ? QByteArray("git reads no attributes file of yours")
                                        : "git reads " + QDir::toNativeSeparators(other.path).toUtf8() + " instead")
                + " (core.attributesFile in " + QDir::toNativeSeparators(other.included).toUtf8()
                + "): run 'git-setup --global PATTERN...' in a repository there too\n";
        }
    }
    return notes;
}

} // namespace

int run_git_setup(const CommandCall &call)
{
    CommandOptions options(call, GIT_SETUP_HELP);
    const QCommandLineOption &global_option = options.option("global");
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList patterns = options.operands();
    for (const QString &pattern : patterns)
        if (const QString problem = _pattern_problem(pattern); !problem.isEmpty())
            return options.usage_error(problem);
            // A signal that ends a run holding an attributes file's lock removes it.
#ifdef Q_OS_UNIX
    remove_temporary_files_on_fatal_signals();
#endif
    QByteArray said;
    int status = 0;
    if (options.is_set(global_option)) {
        // For every repository, from anywhere: no repository is looked at.
        // The patterns go to the file git reads, through any links to it.
        QString file;
        QByteArray label;
        QByteArray notes;
        if (!patterns.isEmpty()) {
            QString error;
            const std::optional<UserAttributes> user = user_attributes_for_every_repository(&error);
            const std::optional<QString> followed = user ? followed_links(user->path, &error) : std::nullopt;
            if (!followed) {
                _fail(call, error);
                return 2;
            }
            file = *followed;
            label = QDir::toNativeSeparators(user->path).toUtf8();
            notes = _conditional_notes(*user, file);
        }
        status = _set_up(file, label, patterns, true, said, call);
        said += notes;
    } else {
        const std::optional<QString> top = _work_tree(call);
        if (!top)
            return 2;
        status = patterns.isEmpty()
            ? _report(*top, said, call)
            : _set_up(*top + QStringLiteral("/.gitattributes"), ".gitattributes", patterns, false, said, call);
    }
    return write_output(call, said, "the report") == 0 ? status : 2;
}

} // namespace ow::levels
