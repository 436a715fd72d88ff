// razirava-levels in repositories it cannot trust or rely on, with the real
// git: a repository's config names programs that no reading command runs, a
// git that never answers is not waited for, and a level is looked up in the
// repository that holds it, however it is named.

#include "git_test_case.h"

#include <QTest>

namespace {

const QByteArray BASE = sound_level();
constexpr auto _with = &with_cells;

// Both sides changed one cell: a conflict for git's line merge and for the
// cell merge.
const QByteArray OURS = _with(BASE, {{3, 5, '*'}});
const QByteArray THEIRS = _with(BASE, {{3, 5, '|'}});
const QByteArray MERGE_CONFLICT = "[merge-conflict]";

const QString LEVEL = QStringLiteral("levels/07.txt");

// Runs `program` with `bin` first on PATH.
ProcessSetup _path_first(const QString &bin)
{
    return [bin](QProcess &process) {
        QProcessEnvironment env = process.processEnvironment();
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        process.setProcessEnvironment(env);
    };
}

} // namespace

class TestLevelsGitSafety : public GitTestCase
{
    Q_OBJECT
private:
    // Commits BASE on main, THEIRS on branch "theirs" and OURS on main,
    // without merging.
    bool _two_sides(const GitRepository &in) const
    {
        return in.commit(LEVEL, BASE, QStringLiteral("base")) && in.switch_to(QStringLiteral("theirs"), true)
            && in.commit(LEVEL, THEIRS, QStringLiteral("theirs")) && in.switch_to(QStringLiteral("main"))
            && in.commit(LEVEL, OURS, QStringLiteral("ours"));
    }
    // A shell script as `name` in the home's bin folder; that folder.
    QString _script(const QString &name, const QByteArray &body) const
    {
        const QString bin = repo().home_path(QStringLiteral("bin"));
        const QString path = bin + QLatin1Char('/') + name;
        if (!QDir().mkpath(bin) || !write_file(path, "#!/bin/sh\n" + body)
            || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return {};
        return bin;
    }
    QByteArray _real_git() const { return QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("git"))); }

private Q_SLOTS:

    void runs_nothing_the_config_names_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("check a conflicted level") << QStringList{QStringLiteral("check"), LEVEL};
        QTest::newRow("check, GitLab's report") << QStringList{QStringLiteral("check"), QStringLiteral("--format"),
                                                               QStringLiteral("gitlab"), QStringLiteral("sound.txt")};
        QTest::newRow("resolve a conflicted level") << QStringList{QStringLiteral("resolve"), LEVEL};
        QTest::newRow("diff") << QStringList{QStringLiteral("diff"), QStringLiteral("sound.txt"), LEVEL};
        QTest::newRow("route") << QStringList{QStringLiteral("route"), QStringLiteral("sound.txt")};
        QTest::newRow("render --route") << QStringList{QStringLiteral("render"), QStringLiteral("--route"),
                                                       QStringLiteral("sound.txt"), QStringLiteral("-o"),
                                                       QStringLiteral("../sound.png")};
        QTest::newRow("review the work tree")
            << QStringList{QStringLiteral("review"), QStringLiteral("-o"), QStringLiteral("../review.html")};
    }

    // A level pack unpacked from someone's archive: its .git/config names a
    // program for every setting that can name one, and it is a partial
    // clone missing a version, which git would fetch over the ssh command
    // the config names. The commands that read levels run none of them.
    void runs_nothing_the_config_names()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(repo().commit(QStringLiteral("sound.txt"), BASE, QStringLiteral("sound")) && _two_sides(repo()));
        QCOMPARE(repo().git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("theirs")}).status, 1);
        const QString theirs = QString::fromLatin1(
            repo().git({QStringLiteral("rev-parse"), QStringLiteral("theirs:") + LEVEL}).out.trimmed());
        QVERIFY(QFile::remove(repo().path(QStringLiteral(".git/objects/%1/%2").arg(theirs.left(2), theirs.mid(2)))));

        const QString ran = repo().home_path(QStringLiteral("ran"));
        QVERIFY(QDir().mkpath(ran));
        const auto runs = [&](const QString &key) { return QStringLiteral("touch '%1/%2'; false").arg(ran, key); };
        QList<std::pair<QString, QString>> config;
        for (const char *key :
             {"core.fsmonitor", "core.sshCommand", "core.pager", "core.editor", "core.askPass", "sequence.editor",
              "diff.external", "diff.hostile.textconv", "diff.hostile.command", "filter.hostile.clean",
              "filter.hostile.smudge", "filter.hostile.process", "merge.hostile.driver", "gpg.program",
              "remote.origin.uploadpack", "core.alternateRefsCommand"})
            config.append({QLatin1String(key), runs(QLatin1String(key))});
        config.append({QStringLiteral("credential.helper"), QLatin1Char('!') + runs(QStringLiteral("credential"))});
        config.append({QStringLiteral("remote.origin.url"), QStringLiteral("ssh://example.invalid/pack.git")});
        config.append({QStringLiteral("remote.origin.promisor"), QStringLiteral("true")});
        config.append({QStringLiteral("extensions.partialClone"), QStringLiteral("origin")});
        for (const auto &[key, value] : config)
            QCOMPARE(repo().git({QStringLiteral("config"), key, value}).status, 0);
        QVERIFY(write_file(repo().path(QStringLiteral(".git/info/attributes")),
                           "* filter=hostile diff=hostile merge=hostile\n"));
        // Written again, so that a diff against the work tree must read it
        // (through the clean filter, unless that is turned off).
        QVERIFY(write_file(repo().path(QStringLiteral("sound.txt")), BASE));

        const ToolRun run = repo().tool(arguments);
        QVERIFY2(run.status >= 0, run.err);
        QCOMPARE(QDir(ran).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (arguments == QStringList{QStringLiteral("check"), LEVEL})
            // The missing version is said, not fetched.
            QVERIFY2(run.err.contains("07.txt: the conflict lookup in git was skipped: "), run.err);
    }

    void a_git_that_hangs_is_not_waited_for_data()
    {
        QTest::addColumn<QByteArray>("git");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<int>("status");
        const QStringList check{QStringLiteral("check"), QStringLiteral("sound.txt"), LEVEL};
        QTest::newRow("check, git never answers")
            << QByteArray("exec sleep 300\n") << check
            << QByteArray(
                   "razirava-levels: check: sound.txt and 1 other file: the conflict lookup in git was "
                   "skipped: git ls-files did not finish within 10 s\n")
            << 1;
        QTest::newRow("check, git never gives the versions")
            << QByteArray("case \"$*\" in *cat-file*) exec sleep 300;; esac\nexec '%1' \"$@\"\n") << check
            << QByteArray(
                   "razirava-levels: check: levels/07.txt: the conflict lookup in git was skipped: git "
                   "cat-file did not finish within 10 s\n")
            << 1;
        // The sizes come, the bytes do not.
        QTest::newRow("check, git never gives a version's bytes")
            << QByteArray("case \"$*\" in *\"cat-file --batch\") exec sleep 300;; esac\nexec '%1' \"$@\"\n") << check
            << QByteArray(
                   "razirava-levels: check: levels/07.txt: the conflict lookup in git was skipped: git "
                   "cat-file did not finish within 10 s\n")
            << 1;
        QTest::newRow("resolve, git never answers")
            << QByteArray("exec sleep 300\n") << QStringList{QStringLiteral("resolve")}
            << QByteArray("razirava-levels: resolve: git rev-parse did not finish within 10 s\n") << 2;
        QTest::newRow("check, git crashes")
            << QByteArray("kill -SEGV $$\n") << check
            << QByteArray(
                   "razirava-levels: check: sound.txt and 1 other file: the conflict lookup in git was "
                   "skipped: git ls-files crashed\n")
            << 1;
        QTest::newRow("check, git refuses")
            << QByteArray("echo 'fatal: unable to read the index' >&2\nexit 128\n") << check
            << QByteArray(
                   "razirava-levels: check: sound.txt and 1 other file: the conflict lookup in git was "
                   "skipped: git: unable to read the index\n")
            << 1;
    }

    // A git on PATH that hangs (on a lock, a prompt, a hook of its own) is
    // given a few seconds, not minutes (and one that crashes or refuses is
    // named as such): check still reports every finding,
    // says that the conflict lookup was skipped and why, and exits as the
    // findings say.
    void a_git_that_hangs_is_not_waited_for()
    {
        QFETCH(QByteArray, git);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, said);
        QFETCH(int, status);
        QVERIFY(repo().commit(QStringLiteral("sound.txt"), BASE, QStringLiteral("sound")) && _two_sides(repo()));
        QCOMPARE(repo().git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("theirs")}).status, 1);
        const QString bin = _script(QStringLiteral("git"), git.replace("%1", _real_git()));
        QVERIFY(!bin.isEmpty());
        const ToolRun run = repo().tool(arguments, {}, _path_first(bin));
        QCOMPARE(run.status, status);
        if (arguments.front() == QStringLiteral("check")) {
            QVERIFY2(run.out.startsWith("levels/07.txt:6:1: error: git merge conflict marker: "), run.out);
            QVERIFY(!run.out.contains(MERGE_CONFLICT));
            QCOMPARE(run.err, said + "2 files, 1 error, 0 warnings\n");
        } else {
            QCOMPARE(run.err, said);
        }
    }

    void conflict_found_where_the_file_is_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("folder"); // where the commands run, in the home
        QTest::addColumn<QString>("name");   // the level's name there
        QTest::addColumn<QString>("shown");  // as resolve names it: as git does, by its real path
        QTest::addColumn<bool>("hook");      // with the GIT_INDEX_FILE=.git/index a commit hook is given
        QTest::newRow("named with .. from its folder")
            << QStringLiteral("repository") << QStringLiteral("repo/levels") << QStringLiteral("../levels/07.txt")
            << QStringLiteral("07.txt") << false;
        QTest::newRow("through a link to the work tree")
            << QStringLiteral("link") << QStringLiteral(".") << QStringLiteral("link/levels/07.txt")
            << QStringLiteral("repo/levels/07.txt") << false;
        QTest::newRow("a submodule's level, from the superproject")
            << QStringLiteral("submodule") << QStringLiteral("super") << QStringLiteral("pack/levels/07.txt")
            << QStringLiteral("pack/levels/07.txt") << false;
        QTest::newRow("a second worktree's level, from the first")
            << QStringLiteral("worktree") << QStringLiteral("repo") << QStringLiteral("../second/levels/07.txt")
            << QStringLiteral("../second/levels/07.txt") << false;
        QTest::newRow("a subfolder's level, from a commit hook")
            << QStringLiteral("repository") << QStringLiteral("repo") << QStringLiteral("levels/07.txt")
            << QStringLiteral("levels/07.txt") << true;
        QTest::newRow("a submodule's level, from the superproject's commit hook")
            << QStringLiteral("submodule") << QStringLiteral("super") << QStringLiteral("pack/levels/07.txt")
            << QStringLiteral("pack/levels/07.txt") << true;
    }

    // Git holds the level as unmerged in the repository the file is in,
    // which need not be the one of the current folder, nor where the name
    // seems to lead: check lists its conflict from that index, and resolve
    // finishes it there.
    void conflict_found_where_the_file_is()
    {
        QFETCH(QString, layout);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, hook);
        QVERIFY(_two_sides(repo()));
        const auto in_home = [&](const QStringList &arguments, const QString &where) {
            return run_program(QStringLiteral("git"), arguments, repo().home_path(where));
        };
        const QStringList merge{QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("theirs")};
        if (layout == QStringLiteral("repository") || layout == QStringLiteral("link")) {
            QCOMPARE(repo().git(merge).status, 1);
            if (layout == QStringLiteral("link"))
                QVERIFY(QFile::link(repo().top(), repo().home_path(QStringLiteral("link"))));
        } else if (layout == QStringLiteral("submodule")) {
            QVERIFY(QDir().mkpath(repo().home_path(QStringLiteral("super"))));
            QCOMPARE(
                in_home({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")},
                        QStringLiteral("super"))
                    .status,
                0);
            QCOMPARE(in_home({QStringLiteral("-c"), QStringLiteral("protocol.file.allow=always"),
                              QStringLiteral("submodule"), QStringLiteral("add"), QStringLiteral("-q"), repo().top(),
                              QStringLiteral("pack")},
                             QStringLiteral("super"))
                         .status,
                     0);
            QCOMPARE(in_home({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("origin/theirs")},
                             QStringLiteral("super/pack"))
                         .status,
                     1);
        } else {
            QCOMPARE(
                repo()
                    .git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-b"),
                          QStringLiteral("side"), repo().home_path(QStringLiteral("second")), QStringLiteral("main")})
                    .status,
                0);
            QCOMPARE(in_home(merge, QStringLiteral("second")).status, 1);
        }
        const QString where = repo().home_path(folder);

        const ProcessSetup in_hook = [hook](QProcess &process) {
            QProcessEnvironment env = process.processEnvironment();
            if (hook)
                env.insert(QStringLiteral("GIT_INDEX_FILE"), QStringLiteral(".git/index"));
            process.setProcessEnvironment(env);
        };
        const ToolRun check = run_levels_tool({QStringLiteral("check"), name}, where, in_hook);
        QVERIFY2(check.out.contains(name.toUtf8() + ":6:4: error: (3, 5) was changed on both sides: "), check.out);
        QVERIFY2(check.out.endsWith(MERGE_CONFLICT + '\n'), check.out);
        QCOMPARE(check.err, QByteArray("1 file, 2 errors, 0 warnings\n"));
        QCOMPARE(check.status, 1);

        const ToolRun resolve = run_levels_tool({QStringLiteral("resolve"), name}, where, in_hook);
        QCOMPARE(resolve.err, QByteArray());
        QVERIFY2(resolve.out.endsWith(shown.toUtf8()
                                      + ": merged cell by cell with 1 conflict (ours kept there); not staged: fix it, "
                                        "then git add it\n"),
                 resolve.out);
        QCOMPARE(resolve.status, 1);
        QCOMPARE(read_file(QDir(where).filePath(name)), OURS);
    }
};

QTEST_GUILESS_MAIN(TestLevelsGitSafety)
#include "test_levels_git_safety.moc"
#include "moc_git_test_case.cpp"
