#include "git.h"

#include <QProcess>

namespace ow::levels {

namespace {

// A limit against a git that hangs (waiting on a lock or a prompt), not a
// speed requirement: the runs here take milliseconds.
constexpr int GIT_TIME_LIMIT_MS = 5 * 60 * 1000;

} // namespace

GitRun run_git(const QStringList &arguments, const QByteArray &input, const QString &folder)
{
    GitRun run;
    QProcess git;
    if (!folder.isEmpty())
        git.setWorkingDirectory(folder);
    // Never a prompt for a password or an editor: nobody would see it.
    git.setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
        return env;
    }());
    git.start(QStringLiteral("git"), arguments);
    if (!git.waitForStarted()) {
        run.error = QStringLiteral("git could not be run (%1); is git installed and on PATH?").arg(git.errorString());
        return run;
    }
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
    for (const QByteArray &line : run.err.split('\n')) {
        QByteArray said = line.trimmed();
        for (const char *prefix : {"fatal: ", "error: "})
            if (said.startsWith(prefix))
                said = said.mid(qstrlen(prefix));
        if (!said.isEmpty())
            return QStringLiteral("git: ") + QString::fromUtf8(said);
    }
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
