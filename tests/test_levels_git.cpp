// razirava-levels with git: merge as git's merge driver set up by
// git-setup, resolve on a merge git did line by line, and merge on its own,
// with the real programs in a repository of the test's own. Git's config
// comes from that folder alone, so the user's own is never read or touched.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString LEVEL = QStringLiteral("level.txt");

QByteArray _level(const QStringList &rows)
{
    return level_text(rows).toUtf8();
}

// A sound level: bear, candy and door on a floor, nothing else.
const QByteArray BASE = _level({QStringLiteral(" P  G  D"), QString(28, QLatin1Char('*'))});

// `level` with the given cells changed.
constexpr auto _with = &with_cells;

QByteArray _crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

} // namespace

class TestLevelsGit : public QObject
{
    Q_OBJECT
private:
    bool _have_git = false;
    std::unique_ptr<QTemporaryDir> _home;

    QString _repo() const { return _home->filePath(QStringLiteral("repo")); }
    QString _path(const QString &name) const { return _repo() + QLatin1Char('/') + name; }

    ToolRun _git(const QStringList &arguments, const QString &folder = {})
    {
        return run_program(QStringLiteral("git"), arguments, folder.isEmpty() ? _repo() : folder);
    }
    ToolRun _tool(const QStringList &arguments, const QString &folder = {})
    {
        return run_levels_tool(arguments, folder.isEmpty() ? _repo() : folder);
    }
    bool _commit(const QString &name, const QByteArray &content, const QString &message)
    {
        const QString path = _path(name);
        QDir().mkpath(QFileInfo(path).path());
        return write_file(path, content) && _git({QStringLiteral("add"), QStringLiteral("--"), name}).status == 0
            && _git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message}).status == 0;
    }
    bool _switch(const QString &branch, bool create = false)
    {
        QStringList checkout{QStringLiteral("checkout"), QStringLiteral("-q")};
        if (create)
            checkout << QStringLiteral("-b");
        return _git(checkout << branch).status == 0;
    }
    // Commits `base` of `name` on main, `theirs` on branch "theirs" and `ours`
    // on main again, then merges "theirs" into main; git's run.
    ToolRun _merge(const QString &name, const QByteArray &base, const QByteArray &ours, const QByteArray &theirs)
    {
        if (!_commit(name, base, QStringLiteral("base")) || !_switch(QStringLiteral("theirs"), true)
            || !_commit(name, theirs, QStringLiteral("theirs")) || !_switch(QStringLiteral("main"))
            || !_commit(name, ours, QStringLiteral("ours")))
            return {};
        return _git({QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("theirs")});
    }
    QByteArray _unmerged() { return _git({QStringLiteral("ls-files"), QStringLiteral("-u")}).out; }
    bool _set_up() { return _tool({QStringLiteral("git-setup"), QStringLiteral("*.txt")}).status == 0; }

private Q_SLOTS:
    void initTestCase()
    {
        _have_git = !QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty();
        // Whatever git's environment the suite was started in (a hook sets
        // some), the tests' repositories are their own.
        for (const char *name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
                                 "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_GLOBAL", "XDG_CONFIG_HOME"})
            qunsetenv(name);
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        qputenv("GIT_AUTHOR_NAME", "Level Designer");
        qputenv("GIT_AUTHOR_EMAIL", "designer@example.org");
        qputenv("GIT_COMMITTER_NAME", "Level Designer");
        qputenv("GIT_COMMITTER_EMAIL", "designer@example.org");
    }

    // A fresh home with a fresh repository for every test.
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid());
        qputenv("HOME", QFile::encodeName(_home->path()));
        if (!_have_git)
            return;
        QVERIFY(QDir(_home->path()).mkdir(QStringLiteral("repo")));
        QCOMPARE(
            _git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")}).status,
            0);
    }

    void cleanup() { _home.reset(); }

    void driver_merges_cell_by_cell_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QByteArray>("merged");
        QTest::addColumn<QByteArray>("report"); // empty for a clean merge

        QTest::newRow("different cells of one row")
            << LEVEL << _with(BASE, {{20, 5, '|'}}) << _with(BASE, {{3, 5, '*'}})
            << _with(BASE, {{3, 5, '*'}, {20, 5, '|'}}) << QByteArray();
        // A name git's shell must keep whole and the tool must not take for an option.
        QTest::newRow("the same cell two ways")
            << QStringLiteral("-7 it's.txt") << _with(BASE, {{3, 5, '|'}}) << _with(BASE, {{3, 5, '*'}})
            << _with(BASE, {{3, 5, '|'}})
            << QByteArray(
                   "-7 it's.txt:6:4: error: (3, 5) was changed on both sides: empty in the base, ladder in "
                   "ours, brick in theirs; the merge keeps ours [merge-conflict]\n");
        // Each moved the bear, to different places: ours stays.
        QTest::newRow("both moved the bear")
            << LEVEL << _with(BASE, {{1, 0, ' '}, {10, 0, 'P'}}) << _with(BASE, {{1, 0, ' '}, {15, 0, 'P'}})
            << _with(BASE, {{1, 0, ' '}, {10, 0, 'P'}})
            << QByteArray(
                   "level.txt:1:16: error: both sides moved the bear, ours to (10, 0) and theirs to (15, 0); "
                   "the merge keeps ours [bear]\n");
    }

    // git-setup's driver, run by git merge: the file merged cell by cell,
    // a conflict with its exact line, and the file left conflicted by git.
    void driver_merges_cell_by_cell()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        QFETCH(QString, name);
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, merged);
        QFETCH(QByteArray, report);
        QVERIFY(_set_up());
        QVERIFY(_commit(QStringLiteral(".gitattributes"), read_file(_path(QStringLiteral(".gitattributes"))),
                        QStringLiteral("attributes")));

        const ToolRun git = _merge(name, BASE, ours, theirs);
        QCOMPARE(read_file(_path(name)), merged);
        if (report.isEmpty()) {
            QCOMPARE(git.status, 0);
            QCOMPARE(_unmerged(), QByteArray());
            QCOMPARE(_git({QStringLiteral("show"), QStringLiteral("HEAD:") + name}).out, merged);
        } else {
            QCOMPARE(git.status, 1);
            QVERIFY2(git.err.contains(report), git.err);
            QVERIFY(git.out.contains("CONFLICT (content): Merge conflict in " + name.toUtf8()));
            QVERIFY(_unmerged().endsWith('\t' + name.toUtf8() + '\n'));
        }
    }

    // A version with a note is no plain level: the driver hands the file to
    // git's line merge, which keeps the note and marks the rows both changed.
    void driver_falls_back_to_line_merge()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        QVERIFY(_set_up());
        const QByteArray noted = _with(BASE, {{3, 5, '|'}}) + "# the hard one\n";
        const ToolRun git = _merge(LEVEL, BASE, noted, _with(BASE, {{3, 5, '*'}}));
        QCOMPARE(git.status, 1);
        QVERIFY2(git.err.contains("razirava-levels: merge: level.txt: OURS is not a plain level (line 20, column 1: "),
                 git.err);
        const QByteArray merged = read_file(_path(LEVEL));
        QVERIFY2(merged.contains("\n<<<<<<< ours\n   |  ") && merged.contains("\n=======\n   *  ")
                     && merged.contains("\n>>>>>>> theirs\n") && merged.endsWith("\n# the hard one\n"),
                 merged);
        QVERIFY(_unmerged().endsWith("\tlevel.txt\n"));
    }

    void resolve_finishes_a_line_merge_data()
    {
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QByteArray>("merged");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("report");

        QTest::newRow("different cells of one row")
            << _with(BASE, {{20, 5, '|'}}) << _with(BASE, {{3, 5, '*'}}) << _with(BASE, {{3, 5, '*'}, {20, 5, '|'}})
            << 0 << QByteArray("../pack one/my level.txt: merged cell by cell and staged\n");
        QTest::newRow("the same cell two ways")
            << _with(BASE, {{3, 5, '|'}}) << _with(BASE, {{3, 5, '*'}}) << _with(BASE, {{3, 5, '|'}}) << 1
            << QByteArray(
                   "../pack one/my level.txt:6:4: error: (3, 5) was changed on both sides: empty in the base, "
                   "ladder in ours, brick in theirs; the merge keeps ours [merge-conflict]\n"
                   "../pack one/my level.txt: merged cell by cell with 1 conflict (ours kept there); not "
                   "staged: fix it, then git add it\n");
    }

    // The attributes name the driver, but this clone never configured it:
    // git merges line by line and leaves markers; resolve, run from another
    // folder of the work tree, merges cell by cell from the index.
    void resolve_finishes_a_line_merge()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, merged);
        QFETCH(int, status);
        QFETCH(QByteArray, report);
        const QString name = QStringLiteral("pack one/my level.txt");
        QVERIFY(_commit(QStringLiteral(".gitattributes"), "*.txt merge=razirava diff=razirava\n",
                        QStringLiteral("attributes")));
        QCOMPARE(_merge(name, BASE, ours, theirs).status, 1);
        QVERIFY(read_file(_path(name)).contains("<<<<<<< HEAD\n"));
        const ToolRun check = _tool({QStringLiteral("check"), QStringLiteral("--quiet"), name});
        QVERIFY2(check.out.startsWith("pack one/my level.txt:6:1: error: git merge conflict marker: ")
                     && check.out.contains("[conflict-marker]\n")
                     // and, while git holds it as unmerged, the cells still in conflict
                     && check.out.count("[merge-conflict]\n") == (status == 0 ? 0 : 1)
                     && check.out.count('\n') == (status == 0 ? 1 : 2),
                 check.out);
        QVERIFY(QDir(_repo()).mkdir(QStringLiteral("elsewhere")));

        const ToolRun resolve = _tool({QStringLiteral("resolve")}, _path(QStringLiteral("elsewhere")));
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, report);
        QCOMPARE(resolve.status, status);
        QCOMPARE(read_file(_path(name)), merged);
        if (status == 0) {
            QCOMPARE(_unmerged(), QByteArray());
            QCOMPARE(_git({QStringLiteral("show"), QStringLiteral(":") + name}).out, merged);
            QCOMPARE(_git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--no-edit")}).status, 0);
        } else {
            QVERIFY(_unmerged().endsWith("\tpack one/my level.txt\n"));
        }
    }

    // What resolve leaves alone: a file that is no level, and a path
    // without a conflict.
    void resolve_leaves_what_it_cannot_merge()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        QVERIFY(_commit(QStringLiteral("notes.md"), "a\n", QStringLiteral("notes")));
        QVERIFY(_switch(QStringLiteral("side"), true));
        QVERIFY(_commit(QStringLiteral("notes.md"), "b\n", QStringLiteral("b")));
        QVERIFY(_switch(QStringLiteral("main")));
        QVERIFY(_commit(QStringLiteral("notes.md"), "c\n", QStringLiteral("c")));
        QCOMPARE(_git({QStringLiteral("merge"), QStringLiteral("side")}).status, 1);

        ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.status, 0);
        QCOMPARE(resolve.out, QByteArray());
        QCOMPARE(resolve.err,
                 QByteArray("razirava-levels: resolve: no conflicted level file\n"
                            "razirava-levels: resolve: 1 conflicted file is no level; left as git left "
                            "it\n"));

        resolve = _tool({QStringLiteral("resolve"), QStringLiteral("notes.md"), LEVEL});
        QCOMPARE(resolve.status, 2);
        QVERIFY2(resolve.out.startsWith("notes.md: left as git left it: the base version is not a plain level ("),
                 resolve.out);
        QCOMPARE(resolve.err, QByteArray("razirava-levels: resolve: level.txt: no conflicted file there\n"));
    }

    void resolve_leaves_a_deleted_level()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        QVERIFY(_commit(LEVEL, BASE, QStringLiteral("base")));
        QVERIFY(_switch(QStringLiteral("side"), true));
        QVERIFY(_commit(LEVEL, _with(BASE, {{3, 5, '*'}}), QStringLiteral("changed")));
        QVERIFY(_switch(QStringLiteral("main")));
        QVERIFY(_git({QStringLiteral("rm"), QStringLiteral("-q"), LEVEL}).status == 0);
        QVERIFY(
            _git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("gone")}).status
            == 0);
        QCOMPARE(_git({QStringLiteral("merge"), QStringLiteral("side")}).status, 1);

        const ToolRun resolve = _tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.out,
                 QByteArray("level.txt: left as git left it: our side deleted it and theirs changed it\n"));
        QCOMPARE(resolve.status, 1);
        QVERIFY(_unmerged().endsWith("\tlevel.txt\n"));
    }

    // Twice the same set-up changes nothing; what was in .gitattributes
    // stays, in its line ends, and git reads the patterns as meant.
    void git_setup_is_idempotent()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        const QString attributes = _path(QStringLiteral(".gitattributes"));
        QVERIFY(write_file(attributes, "*.png binary\r\nlevels/*.txt merge=razirava diff=razirava"));
        const QStringList setup{QStringLiteral("git-setup"), QStringLiteral("levels/*.txt"),
                                QStringLiteral("my levels/*.txt")};
        const ToolRun first = _tool(setup, _repo());
        QCOMPARE(first.err, QByteArray());
        QCOMPARE(first.status, 0);
        // Our line without -whitespace is upgraded in place, not repeated.
        const QByteArray expected =
            "*.png binary\r\nlevels/*.txt merge=razirava diff=razirava -whitespace\r\n"
            "\"my levels/*.txt\" merge=razirava diff=razirava -whitespace\r\n";
        QCOMPARE(read_file(attributes), expected);
        const QByteArray config = read_file(_path(QStringLiteral(".git/config")));
        QVERIFY(config.contains("[merge \"razirava\"]"));

        QVERIFY(QDir(_repo()).mkdir(QStringLiteral("levels")));
        const ToolRun second = _tool(setup, _path(QStringLiteral("levels")));
        QCOMPARE(second.status, 0);
        QCOMPARE(read_file(attributes), expected);
        QCOMPARE(read_file(_path(QStringLiteral(".git/config"))), config);

        const ToolRun attribute = _git({QStringLiteral("check-attr"), QStringLiteral("merge"), QStringLiteral("--"),
                                        QStringLiteral("my levels/07.txt")});
        QCOMPARE(attribute.out, QByteArray("my levels/07.txt: merge: razirava\n"));
        // The driver git runs is this very tool.
        const QByteArray driver = _git({QStringLiteral("config"), QStringLiteral("merge.razirava.driver")}).out;
        QCOMPARE(driver,
                 "'" + QFileInfo(LEVELS_TOOL_PATH).absoluteFilePath().toUtf8()
                     + "' merge --git --marker-size %L -- %O %A %B %P\n");
    }

    // --global: the drivers in the user's own config and the patterns in the
    // user's own attributes file; the repository it runs in is not touched.
    void git_setup_global()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        const ToolRun run = _tool({QStringLiteral("git-setup"), QStringLiteral("--global"), QStringLiteral("*.txt")});
        QCOMPARE(run.status, 0);
        QVERIFY(read_file(_home->filePath(QStringLiteral(".gitconfig"))).contains("[merge \"razirava\"]"));
        QVERIFY(!read_file(_path(QStringLiteral(".git/config"))).contains("razirava"));
        QVERIFY(!QFileInfo::exists(_path(QStringLiteral(".gitattributes"))));
        QCOMPARE(read_file(_home->filePath(QStringLiteral(".config/git/attributes"))),
                 QByteArray("*.txt merge=razirava diff=razirava -whitespace\n"));
        QCOMPARE(_tool({QStringLiteral("git-setup")}).status, 0);
    }

    void git_setup_reports_missing_drivers()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        const QStringList report{QStringLiteral("git-setup")};
        ToolRun run = _tool(report);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("no attribute names the 'razirava' drivers"), run.err);

        QVERIFY(_set_up());
        run = _tool(report);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);

        // A clone: the attributes came along, the config did not.
        QCOMPARE(_git({QStringLiteral("config"), QStringLiteral("--remove-section"), QStringLiteral("merge.razirava")})
                     .status,
                 0);
        run = _tool(report);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.contains("merge driver 'razirava': not configured (merge.razirava.driver is not set)\n"),
                 run.out);
        QVERIFY2(run.err.contains("not configured: merge driver 'razirava';"), run.err);
        QVERIFY(!run.err.contains("diff driver"));

        // Another tool's driver, named and not configured, is missing too;
        // setting it up is that tool's business.
        QVERIFY(_set_up());
        const QString attributes = _path(QStringLiteral(".gitattributes"));
        QVERIFY(write_file(attributes, read_file(attributes) + "*.bin merge=other\n"));
        run = _tool(report);
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.contains("merge driver 'other': not configured (merge.other.driver is not set)\n"));
        QCOMPARE(run.err, QByteArray("razirava-levels: git-setup: not configured: merge driver 'other'\n"));
    }

    // Versions that are not plain levels are merged by git's line merge,
    // which loses nothing: its result and status, with the file names as labels.
    void merge_falls_back_to_line_merge_data()
    {
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("why");

        const QByteArray noted = BASE + "# the hard one\n";
        QTest::newRow("a note on ours, clean") << noted << _with(BASE, {{3, 5, '*'}}) << 0
                                               << QByteArray("ours.txt is not a plain level (line 20, column 1:");
        // A file git left conflicted, committed by mistake.
        const QByteArray conflicted = BASE.left(29) + "<<<<<<< HEAD\n" + BASE.mid(29, 29) + "=======\n"
            + _with(BASE, {{0, 1, '#'}}).mid(29, 29) + ">>>>>>> feature\n" + BASE.mid(58);
        QTest::newRow("conflict markers, conflicting")
            << conflicted << _with(BASE, {{3, 1, '-'}}) << 1
            << QByteArray("ours.txt is not a plain level (line 2, column 1: git merge conflict marker");
        QTest::newRow("not UTF-8") << _with(BASE, {{3, 5, '\xff'}}) << BASE << 0
                                   << QByteArray("ours.txt is not a plain level (the file is not valid UTF-8 text)");
    }

    void merge_falls_back_to_line_merge()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(int, status);
        QFETCH(QByteArray, why);
        QVERIFY(write_file(_path(QStringLiteral("base.txt")), BASE));
        QVERIFY(write_file(_path(QStringLiteral("ours.txt")), ours));
        QVERIFY(write_file(_path(QStringLiteral("theirs.txt")), theirs));
        const ToolRun git = _git({QStringLiteral("merge-file"), QStringLiteral("-p"), QStringLiteral("ours.txt"),
                                  QStringLiteral("base.txt"), QStringLiteral("theirs.txt")});

        const ToolRun merge = _tool({QStringLiteral("merge"), QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                                     QStringLiteral("theirs.txt"), QStringLiteral("-o"), QStringLiteral("out.txt")});
        QCOMPARE(merge.status, status);
        QVERIFY2(merge.err.startsWith("razirava-levels: merge: out.txt: " + why), merge.err);
        QVERIFY(merge.err.contains("); merging it line by line with git merge-file\n"));
        QCOMPARE(read_file(_path(QStringLiteral("out.txt"))), git.out);
        QCOMPARE(git.status, status);
    }

    // On its own, without git: the result in the line ends of ours, the
    // conflicts naming the file the result went to.
    void merge_on_its_own_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QByteArray>("merged");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("report");

        QTest::newRow("CR LF ours") << BASE << _crlf(_with(BASE, {{20, 5, '|'}})) << _with(BASE, {{3, 5, '*'}})
                                    << QStringLiteral("out.txt") << _crlf(_with(BASE, {{3, 5, '*'}, {20, 5, '|'}})) << 0
                                    << QByteArray();
        QTest::newRow("CR LF theirs") << _crlf(BASE) << BASE << _crlf(_with(BASE, {{3, 5, '*'}})) << QStringLiteral("-")
                                      << _with(BASE, {{3, 5, '*'}}) << 0 << QByteArray();
        QTest::newRow("a byte-order mark") << BASE << "\xEF\xBB\xBF" + BASE << _with(BASE, {{3, 5, '*'}})
                                           << QStringLiteral("-") << _with(BASE, {{3, 5, '*'}}) << 0 << QByteArray();
        QTest::newRow("conflict")
            << BASE << _with(BASE, {{27, 18, '|'}}) << _with(BASE, {{27, 18, '#'}}) << QStringLiteral("out.txt")
            << _with(BASE, {{27, 18, '|'}}) << 1
            << QByteArray(
                   "out.txt:19:28: error: (27, 18) was changed on both sides: empty in the base, ladder in "
                   "ours, solid brick in theirs; the merge keeps ours [merge-conflict]\n");
        QTest::newRow("conflict to standard output")
            << BASE << _with(BASE, {{0, 1, ' '}}) << _with(BASE, {{0, 1, '#'}}) << QStringLiteral("-")
            << _with(BASE, {{0, 1, ' '}}) << 1
            << QByteArray(
                   "ours.txt:2:1: error: (0, 1) was changed on both sides: brick in the base, empty in ours, "
                   "solid brick in theirs; the merge keeps ours [merge-conflict]\n");
    }

    void merge_on_its_own()
    {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QString, out);
        QFETCH(QByteArray, merged);
        QFETCH(int, status);
        QFETCH(QByteArray, report);
        const QString folder = _home->path();
        QVERIFY(write_file(folder + QStringLiteral("/base.txt"), base));
        QVERIFY(write_file(folder + QStringLiteral("/ours.txt"), ours));
        QVERIFY(write_file(folder + QStringLiteral("/theirs.txt"), theirs));

        const ToolRun merge = _tool({QStringLiteral("merge"), QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                                     QStringLiteral("theirs.txt"), QStringLiteral("-o"), out},
                                    folder);
        QCOMPARE(merge.err, report);
        QCOMPARE(merge.status, status);
        QCOMPARE(out == QStringLiteral("-") ? merge.out : read_file(folder + QLatin1Char('/') + out), merged);
    }
};

QTEST_GUILESS_MAIN(TestLevelsGit)
#include "test_levels_git.moc"
