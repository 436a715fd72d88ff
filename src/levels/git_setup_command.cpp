#include "git_setup_command.h"

#include "command_line.h"
#include "git.h"
#include "level_file.h"
#include "level_file_merge.h"
#include "output_stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace ow::levels {

const char *const GIT_DRIVER_NAME = "razirava";

namespace {

const char *const GIT_SETUP_HELP =
    "Sets a git repository up for level files: registers git's merge driver\n"
    "(razirava-levels merge, a cell-wise merge) and diff driver (a textconv that\n"
    "shows one line per changed cell) under the name 'razirava' in the\n"
    "repository's config, and adds a line\n"
    "\n"
    "  PATTERN merge=razirava diff=razirava\n"
    "\n"
    "for each PATTERN (as in .gitattributes: '*.txt', 'levels/*.txt') to the\n"
    ".gitattributes at the top of the work tree, unless it is there already.\n"
    "Commit .gitattributes; every clone needs the config too (git-setup again,\n"
    "or once with --global).\n"
    "\n"
    "With no PATTERN, reports whether the merge drivers that the attributes name,\n"
    "and the razirava diff driver, are configured, and changes nothing.\n"
    "\n"
    "Options:\n"
    "  --global     register the drivers in your own git config instead, for\n"
    "               every repository\n"
    "  -h, --help   show this help\n"
    "\n"
    "Exit status: 0 when set up, 1 when (without PATTERN) a driver named is not\n"
    "configured, 2 for a usage error or trouble with git or .gitattributes.\n";

// The command git runs as the textconv: the level in, one line per cell out.
const char *const TEXTCONV_ARGUMENTS = "diff --textconv";
// "--": a path (%P) may start with "-".
const char *const MERGE_DRIVER_ARGUMENTS = "merge --git -- %O %A %B %P";
const char *const MERGE_DRIVER_TITLE = "Ostrawick levels, merged cell by cell by razirava-levels";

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

// The words of a .gitattributes line: its pattern (quotes kept) and attributes.
QList<QByteArray> _attribute_words(QByteArray line)
{
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#'))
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

// The top-level .gitattributes as it is: empty when there is none.
std::optional<QByteArray> _read_attributes(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path))
        return QByteArray();
#ifdef Q_OS_WIN
    return read_native_level_bytes(path, error);
#else
    return read_native_level_bytes(QFile::encodeName(path), error);
#endif
}

void _fail(QIODevice &err, const QString &problem)
{
    err.write(QByteArray(PROGRAM_NAME) + ": git-setup: " + problem.toUtf8() + '\n');
}

// The top of the work tree this runs in, or nothing (said on `err`).
std::optional<QString> _work_tree(QIODevice &err)
{
    const GitRun git = run_git({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (!git.ok() || git.out.trimmed().isEmpty()) {
        _fail(err,
              git.ran ? QStringLiteral("not in the work tree of a git repository (%1)").arg(git_failure(git))
                      : git_failure(git));
        return std::nullopt;
    }
    return QString::fromUtf8(git.out.trimmed());
}

// What it did goes to `said`, for standard output.
int _set_up(const QString &top, const QStringList &patterns, bool global, QByteArray &said, QIODevice &err)
{
    const QString program_path = _program_path();
    const QString program = _shell_quoted(program_path);
    const QString name = QLatin1String(GIT_DRIVER_NAME);
    const QString scope = global ? QStringLiteral("--global") : QStringLiteral("--local");
    const QList<std::pair<QString, QString>> settings{
        {QStringLiteral("merge.%1.name").arg(name), QLatin1String(MERGE_DRIVER_TITLE)},
        {QStringLiteral("merge.%1.driver").arg(name),
         program + QLatin1Char(' ') + QLatin1String(MERGE_DRIVER_ARGUMENTS)},
        {QStringLiteral("diff.%1.textconv").arg(name), program + QLatin1Char(' ') + QLatin1String(TEXTCONV_ARGUMENTS)},
    };
    for (const auto &[key, value] : settings) {
        const GitRun git = run_git({QStringLiteral("config"), scope, key, value});
        if (!git.ok()) {
            _fail(err, QStringLiteral("%1 could not be set: %2").arg(key, git_failure(git)));
            return 2;
        }
    }
    said += "git-setup: the merge and diff drivers '" + QByteArray(GIT_DRIVER_NAME) + "' run " + program_path.toUtf8()
        + (global ? ", in your global config\n" : "\n");

    const QString attributes_path = top + QStringLiteral("/.gitattributes");
    QString error;
    const std::optional<QByteArray> existing = _read_attributes(attributes_path, &error);
    if (!existing) {
        _fail(err, QStringLiteral(".gitattributes could not be read: ") + error);
        return 2;
    }
    QByteArray attributes = *existing;
    const QByteArray line_end = line_end_of(attributes);
    const QByteArray merge_word = "merge=" + QByteArray(GIT_DRIVER_NAME);
    const QByteArray diff_word = "diff=" + QByteArray(GIT_DRIVER_NAME);
    QByteArray added;
    for (const QString &pattern : patterns) {
        const QByteArray spelled = _attribute_pattern(pattern);
        bool present = false;
        for (const QByteArray &line : (attributes + added).split('\n')) {
            const QList<QByteArray> words = _attribute_words(line);
            present = present
                || (!words.isEmpty() && words[0] == spelled && words.contains(merge_word) && words.contains(diff_word));
        }
        const QByteArray line = spelled + ' ' + merge_word + ' ' + diff_word;
        said += ".gitattributes: " + QByteArray(present ? "already there: " : "added: ") + line + '\n';
        if (!present)
            added += line + line_end;
    }
    if (added.isEmpty())
        return 0;
    // A last line without its line end gets one before anything follows it.
    if (!attributes.isEmpty() && !attributes.endsWith('\n') && !attributes.endsWith('\r'))
        attributes += line_end;
    if (!write_level_bytes(attributes_path, attributes + added, &error)) {
        _fail(err, QStringLiteral(".gitattributes could not be written: ") + error);
        return 2;
    }
    return 0;
}

// The names given to `attribute` (merge or diff) by .gitattributes lines and
// by git for every tracked file (which takes in nested .gitattributes too).
bool _named_drivers(const QString &top, QMap<QByteArray, QSet<QByteArray>> &named, QString *error)
{
    const std::optional<QByteArray> attributes = _read_attributes(top + QStringLiteral("/.gitattributes"), error);
    if (!attributes)
        return false;
    for (const QByteArray &line : attributes->split('\n')) {
        const QList<QByteArray> words = _attribute_words(line);
        for (qsizetype i = 1; i < words.size(); ++i)
            for (const char *attribute : {"merge", "diff"})
                if (words[i].startsWith(QByteArray(attribute) + '='))
                    named[attribute].insert(words[i].mid(qstrlen(attribute) + 1));
    }
    const GitRun files = run_git(
        {QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--full-name"), QStringLiteral(":/")});
    if (!files.ok()) {
        *error = git_failure(files);
        return false;
    }
    if (files.out.isEmpty())
        return true;
    const GitRun check = run_git({QStringLiteral("check-attr"), QStringLiteral("-z"), QStringLiteral("--stdin"),
                                  QStringLiteral("merge"), QStringLiteral("diff")},
                                 files.out, top);
    if (!check.ok()) {
        *error = git_failure(check);
        return false;
    }
    // PATH, ATTRIBUTE, VALUE for each file and attribute.
    const QList<QByteArray> fields = split_nul(check.out);
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        const QByteArray &value = fields[i + 2];
        if (value != "unspecified" && value != "set" && value != "unset")
            named[fields[i + 1]].insert(value);
    }
    return true;
}

int _report(const QString &top, QByteArray &said, QIODevice &err)
{
    QMap<QByteArray, QSet<QByteArray>> named;
    QString error;
    if (!_named_drivers(top, named, &error)) {
        _fail(err, error);
        return 2;
    }
    for (const char *built_in : BUILT_IN_MERGE_DRIVERS)
        named[QByteArrayLiteral("merge")].remove(built_in);
    // Other diff drivers may be git's own (cpp, python, ...), which need no config.
    named[QByteArrayLiteral("diff")].intersect({QByteArray(GIT_DRIVER_NAME)});
    if (named.value("merge").isEmpty() && named.value("diff").isEmpty()) {
        _fail(err,
              QStringLiteral("no attribute names the '%1' drivers; 'razirava-levels git-setup PATTERN...' "
                             "sets the level files up")
                  .arg(QLatin1String(GIT_DRIVER_NAME)));
        return 1;
    }

    const GitRun config = run_git({QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--get-regexp"),
                                   QStringLiteral("^(merge|diff)\\.")});
    if (!config.ran || config.status > 1) { // 1: no such key at all
        _fail(err, git_failure(config));
        return 2;
    }
    QHash<QByteArray, QByteArray> values;
    for (const QByteArray &entry : split_nul(config.out)) {
        const qsizetype newline = entry.indexOf('\n');
        values.insert(entry.left(newline).toLower(), newline < 0 ? QByteArray() : entry.mid(newline + 1));
    }
    QStringList missing;
    const std::pair<const char *, const char *> kinds[] = {{"merge", "driver"}, {"diff", "textconv"}};
    for (const auto &[attribute, key] : kinds) {
        QList<QByteArray> names = named.value(attribute).values();
        std::sort(names.begin(), names.end());
        for (const QByteArray &driver : names) {
            const QByteArray setting = QByteArray(attribute) + '.' + driver.toLower() + '.' + key;
            const QByteArray command = values.value(setting);
            const QString program = _shell_unquoted_program(QString::fromUtf8(command));
            const QString label =
                QStringLiteral("%1 driver '%2'").arg(QLatin1String(attribute), QString::fromUtf8(driver));
            QString state;
            if (command.isEmpty())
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
    if (missing.isEmpty())
        return 0;
    // Another tool's driver is that tool's to set up.
    const QString ours = QStringLiteral("'%1'").arg(QLatin1String(GIT_DRIVER_NAME));
    const bool ours_missing =
        std::any_of(missing.cbegin(), missing.cend(), [&](const QString &label) { return label.endsWith(ours); });
    _fail(err,
          QStringLiteral("not configured: ") + missing.join(QStringLiteral(", "))
              + (ours_missing ? QStringLiteral("; 'razirava-levels git-setup PATTERN...' with the patterns in "
                                               ".gitattributes configures the %1 ones")
                                    .arg(ours)
                              : QString()));
    return 1;
}

} // namespace

int run_git_setup(const CommandCall &call)
{
    CommandOptions options(call, GIT_SETUP_HELP);
    const QCommandLineOption global_option(QStringLiteral("global"));
    options.add({global_option});
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList patterns = options.operands();
    for (const QString &pattern : patterns) {
        if (pattern.trimmed().isEmpty() || pattern.startsWith(QLatin1Char('!')) || pattern.contains(QLatin1Char('\n'))
            || pattern.contains(QLatin1Char('\r')))
            return options.usage_error(QStringLiteral("'%1' cannot be a pattern of .gitattributes").arg(pattern));
    }
    if (options.is_set(global_option) && patterns.isEmpty())
        return options.usage_error(QStringLiteral("--global is for setting up PATTERNs"));
    const std::optional<QString> top = _work_tree(call.err);
    if (!top)
        return 2;
    QByteArray said;
    const int status = patterns.isEmpty() ? _report(*top, said, call.err)
                                          : _set_up(*top, patterns, options.is_set(global_option), said, call.err);
    return write_output(call.out, call.err, said, "the report") == 0 ? status : 2;
}

} // namespace ow::levels
