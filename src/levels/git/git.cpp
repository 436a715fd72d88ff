#include "git.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <iterator>

namespace ow::levels {

namespace {

// Settings of the repository's own config that would make git run a program
// for the calls made here, turned off on git's command line (which outranks
// every config file) where turning them off changes no answer:
//  - core.fsmonitor names a program git runs to learn which files changed,
//    on every read of the index (ls-files, add); without it git looks at
//    the files itself, with the same result.
//  - a partial clone fetches a missing object when one is read (cat-file),
//    through core.sshCommand, a remote's uploadpack or a remote helper;
//    with no protocol allowed, a missing version is an error instead.
// What else config can name runs for none of the calls made here: hooks run
// for commits, merges and pushes; diff.external and textconv for diffs;
// credential helpers, askpass and ssh only with a protocol; the pager and
// editor only at a terminal (and --no-pager says none); gpg for signing.
// Clean filters do run when `git add` stages a file, as they must for the
// index to hold what the repository means (Git LFS); only resolve stages.
// A diff against the work tree would run them too, to hash each changed
// file: a caller that reads so turns them off with without_filters().
// A repository owned by someone else stays git's to refuse (safe.directory).
const char *const HARDENING[] = {"--no-pager", "-c", "core.fsmonitor=false", "-c", "protocol.allow=never"};

// Git's variables that name a place relative to the folder git starts in,
// which a run in another folder must see as the caller meant them. (Git
// takes GIT_INDEX_FILE and the like, a commit hook's .git/index, from the
// top of the work tree, so they mean the same from any folder of it.)
const char *const PLACE_VARIABLES[] = {"GIT_DIR", "GIT_WORK_TREE"};
// Git's variables that belong to the current folder's repository alone (a
// commit hook's GIT_INDEX_FILE), which a run in another repository (a
// submodule's) must not read as its own. GIT_DIR is not among them: with it
// set, every run asks the repository it names.
const char *const REPOSITORY_VARIABLES[] = {"GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY", "GIT_COMMON_DIR",
                                            "GIT_ALTERNATE_OBJECT_DIRECTORIES"};

QProcessEnvironment _environment(const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Never a prompt for a password or an editor: nobody would see it.
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // No refresh of the index written behind the user's back, which could
    // make a git of theirs that runs meanwhile fail on index.lock.
    env.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    if (folder.isEmpty())
        return env;
    for (const char *name : PLACE_VARIABLES) {
        const QString variable = QLatin1String(name);
        const QString value = env.value(variable);
        if (!value.isEmpty() && QDir::isRelativePath(value))
            env.insert(variable, QDir::current().absoluteFilePath(value));
    }
    if (!env.contains(QStringLiteral("GIT_DIR"))
        && repository_top(QFileInfo(folder).absoluteFilePath()) != repository_top(QDir::currentPath()))
        for (const char *name : REPOSITORY_VARIABLES)
            env.remove(QLatin1String(name));
    return env;
}

// Starts git in `folder`; false with the reason for the user in *error.
bool _start(QProcess &git, const QStringList &arguments, const QString &folder, QString *error)
{
    if (!folder.isEmpty())
        git.setWorkingDirectory(folder);
    git.setProcessEnvironment(_environment(folder));
    QStringList hardened;
    for (const char *argument : HARDENING)
        hardened << QLatin1String(argument);
    git.start(QStringLiteral("git"), hardened + arguments);
    if (git.waitForStarted())
        return true;
    *error = QStringLiteral("git could not be run (%1); is git installed and on PATH?").arg(git.errorString());
    return false;
}

} // namespace

std::unique_ptr<QProcess> start_git(const QStringList &arguments, const QString &folder, QString *error)
{
    auto git = std::make_unique<QProcess>();
    if (!_start(*git, arguments, folder, error))
        return nullptr;
    return git;
}

QString git_hung(const QString &command, int time_limit_ms)
{
    return QStringLiteral("git %1 did not finish within %2 s").arg(command).arg(time_limit_ms / 1000);
}

GitRun run_git(const QStringList &arguments, const QByteArray &input, const QString &folder, int time_limit_ms)
{
    GitRun run;
    QProcess git;
    if (!_start(git, arguments, folder, &run.error))
        return run;
    if (!input.isEmpty())
        git.write(input);
    git.closeWriteChannel();
    if (!git.waitForFinished(time_limit_ms)) {
        git.kill();
        git.waitForFinished();
        run.timed_out = true;
        run.error = git_hung(arguments.value(0), time_limit_ms);
        return run;
    }
    run.out = git.readAllStandardOutput();
    run.err = git.readAllStandardError();
    if (git.exitStatus() != QProcess::NormalExit) {
        run.error = QStringLiteral("git %1 crashed").arg(arguments.value(0));
        return run;
    }
    run.ran = true;
    run.status = git.exitCode();
    return run;
}

QString git_failure(const GitRun &run)
{
    if (!run.ran)
        return run.error;
    // Git wraps a long message over several lines (the paths outside a
    // sparse checkout, a lock someone holds): the message is the first line
    // with the lines that carry it on, up to a blank line or the next one
    // git begins with a prefix of its own ("hint: ", "error: ", ...).
    static const char *const PREFIXES[] = {"fatal: ", "error: ", "warning: ", "hint: "};
    const auto prefixed = [](const QByteArray &line) {
        return std::any_of(std::begin(PREFIXES), std::end(PREFIXES),
                           [&](const char *prefix) { return line.startsWith(prefix); });
    };
    QByteArray said;
    for (const QByteArray &line : run.err.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!said.isEmpty() && (trimmed.isEmpty() || prefixed(trimmed)))
            break;
        if (trimmed.isEmpty() || trimmed.startsWith("hint: "))
            continue;
        if (said.isEmpty()) {
            said = trimmed;
            for (const char *prefix : {"fatal: ", "error: "})
                if (said.startsWith(prefix))
                    said = said.mid(qstrlen(prefix));
        } else {
            said += ' ' + trimmed;
        }
    }
    if (!said.isEmpty())
        return QStringLiteral("git: ") + QString::fromUtf8(said);
    return QStringLiteral("git failed (exit status %1)").arg(run.status);
}

QString real_path(const QString &argument)
{
    const QFileInfo file(argument);
    if (const QString real = file.canonicalFilePath(); !real.isEmpty())
        return real;
    if (const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath(); !folder.isEmpty())
        return folder + QLatin1Char('/') + file.fileName();
    return QDir::cleanPath(file.absoluteFilePath());
}

QString repository_top(const QString &folder)
{
    for (QDir up(folder);;) {
        if (QFileInfo::exists(up.filePath(QStringLiteral(".git"))))
            return up.path();
        if (!up.cdUp())
            return {};
    }
}

std::optional<QStringList> without_filters(QString *error, const QString &folder)
{
    const GitRun run = run_git(
        {QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--get-regexp"), QStringLiteral("^filter\\.")},
        {}, folder);
    // 1: no such setting at all.
    if (run.ran && run.status == 1 && run.out.isEmpty())
        return QStringList();
    if (!run.ok()) {
        *error = git_failure(run);
        return std::nullopt;
    }
    QStringList options;
    for (const QByteArray &entry : split_nul(run.out)) {
        // "filter.NAME.KEY\nVALUE": the name itself may hold dots.
        const QByteArray key = entry.left(entry.indexOf('\n'));
        const qsizetype last_dot = key.lastIndexOf('.');
        if (last_dot <= 7)
            continue;
        const QString name = QString::fromUtf8(key.mid(7, last_dot - 7));
        const QString prefix = QStringLiteral("filter.") + name;
        if (options.contains(prefix + QStringLiteral(".clean=")))
            continue;
        // An empty command is no command; and with nothing to run, a filter
        // marked required must not make git refuse the file.
        options << QStringLiteral("-c") << prefix + QStringLiteral(".clean=") << QStringLiteral("-c")
                << prefix + QStringLiteral(".process=") << QStringLiteral("-c")
                << prefix + QStringLiteral(".required=false");
    }
    return options;
}

QList<QByteArray> split_nul(const QByteArray &output)
{
    QList<QByteArray> fields = output.split('\0');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

} // namespace ow::levels
