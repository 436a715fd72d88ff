#include "git.h"

#include <QProcess>

#include <algorithm>
#include <iterator>

namespace ow::levels {

namespace {

// The time limit (in git.h) is against a git that hangs (waiting on a lock or
// a prompt), not a speed requirement: the runs here take milliseconds.

// Starts git in `folder`; false with the reason for the user in *error.
bool _start(QProcess &git, const QStringList &arguments, const QString &folder, QString *error)
{
    if (!folder.isEmpty())
        git.setWorkingDirectory(folder);
    // Never a prompt for a password or an editor: nobody would see it.
    git.setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
        return env;
    }());
    git.start(QStringLiteral("git"), arguments);
    if (git.waitForStarted())
        return true;
    *error = QStringLiteral("git could not be run (%1); is git installed and on PATH?").arg(git.errorString());
    return false;
}

} // namespace

std::unique_ptr<QProcess> start_git(const QStringList &arguments, QString *error)
{
    auto git = std::make_unique<QProcess>();
    if (!_start(*git, arguments, QString(), error))
        return nullptr;
    return git;
}

GitRun run_git(const QStringList &arguments, const QByteArray &input, const QString &folder)
{
    GitRun run;
    QProcess git;
    if (!_start(git, arguments, folder, &run.error))
        return run;
    if (!input.isEmpty())
        git.write(input);
    git.closeWriteChannel();
    if (!git.waitForFinished(GIT_TIME_LIMIT_MS)) {
        git.kill();
        git.waitForFinished();
        run.error = QStringLiteral("git %1 did not finish").arg(arguments.value(0));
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

QList<QByteArray> split_nul(const QByteArray &output)
{
    QList<QByteArray> fields = output.split('\0');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

} // namespace ow::levels
