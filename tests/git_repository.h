#pragma once
// A real git repository of a test's own, in a fresh home folder, with git's
// config taken from that home alone (the user's own is never read or
// touched), and the steps tests take in it: commit, switch, merge.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <utility>

// Whatever git's environment the suite was started in (a hook sets some),
// the tests' repositories are their own; commits have a fixed author.
inline bool isolate_git()
{
    for (const char *name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
                             "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_GLOBAL", "XDG_CONFIG_HOME"})
        qunsetenv(name);
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_AUTHOR_NAME", "Level Designer");
    qputenv("GIT_AUTHOR_EMAIL", "designer@example.org");
    qputenv("GIT_COMMITTER_NAME", "Level Designer");
    qputenv("GIT_COMMITTER_EMAIL", "designer@example.org");
    return !QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty();
}

class GitRepository
{
public:
    // `name` may hold spaces and non-ASCII letters: the repository's folder.
    explicit GitRepository(const QString &name = QStringLiteral("repo"))
    {
        if (!_home.isValid())
            return;
        qputenv("HOME", QFile::encodeName(_home.path()));
        _top = _home.filePath(name);
        _ready = QDir().mkpath(_top)
            && git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")}).status
                == 0;
    }

    bool ready() const { return _ready; }
    QString home() const { return _home.path(); }
    QString home_path(const QString &name) const { return _home.filePath(name); }
    QString top() const { return _top; }
    QString path(const QString &name) const { return _top + QLatin1Char('/') + name; }

    ToolRun git(const QStringList &arguments, const QString &folder = {}) const
    {
        return run_program(QStringLiteral("git"), arguments, folder.isEmpty() ? _top : folder);
    }
    ToolRun tool(const QStringList &arguments, const QString &folder = {}, const ProcessSetup &setup = {}) const
    {
        return run_levels_tool(arguments, folder.isEmpty() ? _top : folder, setup);
    }
    bool write(const QString &name, const QByteArray &content) const
    {
        return QDir().mkpath(QFileInfo(path(name)).path()) && write_file(path(name), content);
    }
    bool commit(const QString &name, const QByteArray &content, const QString &message) const
    {
        return write(name, content) && git({QStringLiteral("add"), QStringLiteral("--"), name}).status == 0
            && git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message}).status == 0;
    }
    // Everything in the work tree, deletions too.
    bool commit_all(const QString &message) const
    {
        return git({QStringLiteral("add"), QStringLiteral("-A")}).status == 0
            && git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message}).status == 0;
    }
    bool switch_to(const QString &branch, bool create = false) const
    {
        QStringList checkout{QStringLiteral("checkout"), QStringLiteral("-q")};
        if (create)
            checkout << QStringLiteral("-b");
        return git(checkout << branch).status == 0;
    }
    // Commits `base` of `name` on main, `theirs` on branch "theirs" and
    // `ours` on main again, then merges "theirs" into main; git's run.
    ToolRun merge(const QString &name, const QByteArray &base, const QByteArray &ours, const QByteArray &theirs) const
    {
        if (!commit(name, base, QStringLiteral("base")) || !switch_to(QStringLiteral("theirs"), true)
            || !commit(name, theirs, QStringLiteral("theirs")) || !switch_to(QStringLiteral("main"))
            || !commit(name, ours, QStringLiteral("ours")))
            return {};
        return git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("theirs")});
    }
    // Files a side writes; a null content deletes the file.
    using Files = QList<std::pair<QString, QByteArray>>;
    // Writes each side's files on its own branch from a base (no commit of
    // its own when `base` is empty: the sides then add what they write),
    // each side committing its whole work tree, then merges "theirs" into
    // main quietly; git's run.
    ToolRun merge_files(const Files &base, const Files &ours, const Files &theirs) const
    {
        const auto put = [this](const Files &files, const QString &message) {
            for (const auto &[name, content] : files)
                if (content.isNull() ? !QFile::remove(path(name)) : !write(name, content))
                    return false;
            return commit_all(message);
        };
        if ((!base.isEmpty() && !put(base, QStringLiteral("base"))) || !switch_to(QStringLiteral("theirs"), true)
            || !put(theirs, QStringLiteral("theirs")) || !switch_to(QStringLiteral("main"))
            || !put(ours, QStringLiteral("ours")))
            return {};
        return git(
            {QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-edit"), QStringLiteral("theirs")});
    }
    QByteArray unmerged() const { return git({QStringLiteral("ls-files"), QStringLiteral("-u")}).out; }

private:
    QTemporaryDir _home;
    QString _top;
    bool _ready = false;
};

// A sound level to merge: bear, candy and door on a floor, nothing else
// (LF line ends, 29 bytes a line).
inline QByteArray sound_level()
{
    return level_text({QStringLiteral(" P  G  D"), QString(28, QLatin1Char('*'))}).toUtf8();
}
