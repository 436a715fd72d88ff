#pragma once
// Git as the commands that work with it call it: as a program, with an
// argument list and no shell between, so that no path or pattern is ever
// taken apart or expanded on its way. The commands leave everything git
// knows (the index, the config, the attributes, its line merge) to git.
//
// Every call runs nothing the repository's configuration names where that
// changes no answer (a file-system monitor, a fetch of a missing object over
// whatever ssh command or remote helper the config names), so that checking
// a level from an archive or someone else's clone runs none of their
// programs; and every wait on git is bounded.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ow::levels {

// How long a caller waits for git to answer a question (list the index, give
// a version of a file): such a run takes milliseconds, so a git that has not
// answered by then is hung (on a lock, a prompt, a network) and the caller
// goes on without it.
constexpr int GIT_LOOKUP_TIME_LIMIT_MS = 10 * 1000;
// How long a caller waits for git to change something (stage files, merge
// one): that may run the clean filters the repository names for its files
// (Git LFS hashing a large file), which git does whoever stages them.
constexpr int GIT_CHANGE_TIME_LIMIT_MS = 5 * 60 * 1000;

struct GitRun {
    // False when git could not be started at all (not installed, not on
    // PATH) or did not finish; `error` then says so in a line for the user.
    bool ran = false;
    // Started, but killed for not finishing within its time limit.
    bool timed_out = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
    QString error;

    bool ok() const { return ran && status == 0; }
};

// Runs `git ARGUMENTS` in `folder` (the current one when empty), with
// `input` on its standard input, for at most `time_limit_ms`.
GitRun run_git(const QStringList &arguments, const QByteArray &input = {}, const QString &folder = {},
               int time_limit_ms = GIT_LOOKUP_TIME_LIMIT_MS);

// Starts `git ARGUMENTS` in `folder` (the current one when empty) for a
// caller that talks to it as it runs (a `cat-file --batch`); nothing, with
// why in *error, when it could not be started. The caller bounds its waits
// by GIT_LOOKUP_TIME_LIMIT_MS.
std::unique_ptr<QProcess> start_git(const QStringList &arguments, const QString &folder, QString *error);

// The line that says a run of `git COMMAND` was killed for not finishing.
QString git_hung(const QString &command, int time_limit_ms);

// What a failed run tells the user: why git could not run, or what it said
// (its first message of complaint whole, over as many lines as git wrapped
// it, without "fatal: " and git's hints), or its exit status.
QString git_failure(const GitRun &run);

// Where `argument` is with every link on its way resolved, as git names the
// files of its work tree (from a top level without links), so that a file
// named through a link to a clone, or with "../", is the file git lists; the
// file itself may be missing (a level deleted in the work tree), and a name
// the file system cannot be asked by (not UTF-8) stays as it is in its real
// folder.
QString real_path(const QString &argument);

// The nearest folder from `folder` up that holds a .git (a repository's, a
// submodule's or a second worktree's): the repository git finds from there,
// asked of the file system alone. Empty when there is none, and no work tree
// can hold the folder.
QString repository_top(const QString &folder);

// Options for git's command line (before the command) that turn off every
// filter the configuration names (filter.NAME.clean and .process), for a
// read that compares files of the work tree with git's versions (a diff
// against the work tree): git would run the clean filter of each file that
// changed to learn its content, so a review of someone's clone would run
// their program. Without the filters a file is compared as it lies on disk.
// An empty list when the configuration names no filter; nothing, with why in
// *error, when it cannot be read.
std::optional<QStringList> without_filters(QString *error, const QString &folder = {});

// The NUL-terminated fields of git's -z output.
QList<QByteArray> split_nul(const QByteArray &output);

} // namespace ow::levels
