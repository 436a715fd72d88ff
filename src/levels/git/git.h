#pragma once
// Git as the commands that work with it call it: as a program, with an
// argument list and no shell between, so that no path or pattern is ever
// taken apart or expanded on its way. The commands leave everything git
// knows (the index, the config, the attributes, its line merge) to git.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace ow::levels {

struct GitRun {
    // False when git could not be started at all (not installed, not on
    // PATH) or did not finish; `error` then says so in a line for the user.
    bool ran = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
    QString error;

    bool ok() const { return ran && status == 0; }
};

// Runs `git ARGUMENTS` in `folder` (the current one when empty), with
// `input` on its standard input.
GitRun run_git(const QStringList &arguments, const QByteArray &input = {}, const QString &folder = {});

// Starts `git ARGUMENTS` in the current folder for a caller that talks to it
// as it runs (a `cat-file --batch`); nothing, with why in *error, when it
// could not be started.
std::unique_ptr<QProcess> start_git(const QStringList &arguments, QString *error);
// How long a caller waits for git to say something before it gives up.
constexpr int GIT_TIME_LIMIT_MS = 5 * 60 * 1000;

// What a failed run tells the user: why git could not run, or what it said
// (its first message of complaint whole, over as many lines as git wrapped
// it, without "fatal: " and git's hints), or its exit status.
QString git_failure(const GitRun &run);

// The NUL-terminated fields of git's -z output.
QList<QByteArray> split_nul(const QByteArray &output);

} // namespace ow::levels
