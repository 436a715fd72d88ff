// razirava-levels with git: merge as git's merge driver set up by
// git-setup, resolve on a merge git did line by line, and merge on its own,
// with the real programs in a repository of the test's own. Git's config
// comes from that folder alone, so the user's own is never read or touched.

#include "git_test_case.h"

#include <QTest>

#include <memory>

namespace {

// Sits at the top of the repository and matches the `*.txt` pattern that `_set_up()` registers, so
// git picks the razirava driver for it.
const QString LEVEL = QStringLiteral("level.txt");

const QByteArray BASE = sound_level();

// `level` with the given cells changed.
constexpr auto _with = &with_cells;

// Applied to inputs and to expected results alike, so a merge that changed the line ends of ours
// would fail the comparison.
constexpr auto _crlf = &crlf_lines;

} // namespace

// Each test drives the real tool and git through `repo()` and compares exit status, output, work
// tree and index. The tests count on starting from a repository without attributes:
// `git_setup_global` asserts that no .gitattributes exists, although other tests write one.
class TestLevelsGit : public GitTestCase
{
    Q_OBJECT
public:
    // Merging on its own needs only the home, so these tests run without git too.
    TestLevelsGit() : GitTestCase(false) {}

private:
    // Configures the drivers and writes .gitattributes into the work tree without committing it.
    // It only returns whether that worked, so callers wrap it in QVERIFY to stop a test whose
    // set-up failed.
    bool _set_up() { return repo().tool({QStringLiteral("git-setup"), QStringLiteral("*.txt")}).status == 0; }

private Q_SLOTS:

    // The report column also picks the branch the test takes: an empty one expects git to commit
    // the merge itself, any other expects status 1 and an unmerged file.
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
        // QSKIP returns from the test function, so without git each data row is reported as
        // skipped and nothing below runs.
        if (!have_git())
            QSKIP("git is not installed");
        QFETCH(QString, name);
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, merged);
        QFETCH(QByteArray, report);
        QVERIFY(_set_up());
        // `commit()` takes the content to commit, so what git-setup has just written is read back
        // and passed on unchanged.
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"),
                              read_file(repo().path(QStringLiteral(".gitattributes"))), QStringLiteral("attributes")));

        const ToolRun git = repo().merge(name, BASE, ours, theirs);
        // Checked before the branch because it holds for both outcomes: even with a conflict the
        // file is a whole level with ours in the disputed cells, and no markers.
        QCOMPARE(read_file(repo().path(name)), merged);
        if (report.isEmpty()) {
            QCOMPARE(git.status, 0);
            QCOMPARE(repo().unmerged(), QByteArray());
            // Reads the file from the commit, not the work tree, which shows that git accepted the
            // driver's result and concluded the merge without help.
            QCOMPARE(repo().git({QStringLiteral("show"), QStringLiteral("HEAD:") + name}).out, merged);
        } else {
            QCOMPARE(git.status, 1);
            // Only looked for within the error output, since git runs the driver and may add lines
            // of its own.
            QVERIFY2(git.err.contains(report), git.err);
            QVERIFY(git.out.contains("CONFLICT (content): Merge conflict in " + name.toUtf8()));
            // The entry must end in a tab, the exact name and a line feed; the tab keeps a longer
            // name with the same ending from passing.
            QVERIFY(repo().unmerged().endsWith('\t' + name.toUtf8() + '\n'));
        }
    }

    // A version with a note is no plain level: the driver hands the file to
    // git's line merge, which keeps the note and marks the rows both changed.
    void driver_falls_back_to_line_merge()
    {
        if (!have_git())
            QSKIP("git is not installed");
        QVERIFY(_set_up());
        const QByteArray noted = _with(BASE, {{3, 5, '|'}}) + "# the hard one\n";
        const ToolRun git = repo().merge(LEVEL, BASE, noted, _with(BASE, {{3, 5, '*'}}));
        QCOMPARE(git.status, 1);
        // As a driver the tool speaks of the role, OURS, and of the path git passed it. On its own
        // it gives the file's name instead, as `merge_falls_back_to_line_merge` expects.
        QVERIFY2(git.err.contains("razirava-levels: merge: level.txt: OURS is not a plain level (line 20, column 1: "),
                 git.err);
        // The two versions of row 5 stand between the markers, told apart by their fourth
        // character, and the note stays outside them at the end. The labels are "ours" and
        // "theirs", not git's HEAD and branch name.
        const QByteArray merged = read_file(repo().path(LEVEL));
        QVERIFY2(merged.contains("\n<<<<<<< ours\n   |  ") && merged.contains("\n=======\n   *  ")
                     && merged.contains("\n>>>>>>> theirs\n") && merged.endsWith("\n# the hard one\n"),
                 merged);
        QVERIFY(repo().unmerged().endsWith("\tlevel.txt\n"));
    }

    void resolve_finishes_a_line_merge_data()
    {
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QByteArray>("merged");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("report");

        // The reported path begins with "../" because resolve is run from the folder "elsewhere"
        // and names files relative to it.
        QTest::newRow("different cells of one row")
            << _with(BASE, {{20, 5, '|'}}) << _with(BASE, {{3, 5, '*'}}) << _with(BASE, {{3, 5, '*'}, {20, 5, '|'}})
            << 0 << QByteArray("../pack one/my level.txt: merged cell by cell and staged\n");
        // The finding itself goes to 6:4, the cell (3, 5), and a second line tells the user that
        // the file was not staged.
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
        if (!have_git())
            QSKIP("git is not installed");
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, merged);
        QFETCH(int, status);
        QFETCH(QByteArray, report);
        const QString name = QStringLiteral("pack one/my level.txt");
        // Written by hand instead of through `_set_up()`, so that the attributes name a driver the
        // config does not define. Git then uses its own line merge.
        QVERIFY(repo().commit(QStringLiteral(".gitattributes"), "*.txt merge=razirava diff=razirava\n",
                              QStringLiteral("attributes")));
        // Status 1 holds for both data rows: even changes to different cells collide when they are
        // on one line.
        QCOMPARE(repo().merge(name, BASE, ours, theirs).status, 1);
        // The label HEAD shows that git did this merge itself; the tool's driver would have
        // written "ours".
        QVERIFY(read_file(repo().path(name)).contains("<<<<<<< HEAD\n"));
        const ToolRun check = repo().tool({QStringLiteral("check"), QStringLiteral("--quiet"), name});
        QVERIFY2(check.out.startsWith("pack one/my level.txt:6:1: error: git merge conflict marker: ")
                     && check.out.contains("[conflict-marker]\n")
                     // and, while git holds it as unmerged, the cells still in conflict
                     && check.out.count("[merge-conflict]\n") == (status == 0 ? 0 : 1)
                     && check.out.count('\n') == (status == 0 ? 1 : 2),
                 check.out);
        // A folder beside the pack, not above it, so resolve has to look through the whole work
        // tree and not just below the folder it runs in.
        QVERIFY(QDir(repo().top()).mkdir(QStringLiteral("elsewhere")));

        // Given no paths, resolve finds the conflicted levels by itself. The second argument is
        // the folder the tool runs in.
        const ToolRun resolve = repo().tool({QStringLiteral("resolve")}, repo().path(QStringLiteral("elsewhere")));
        // Empty even when a conflict remains: resolve writes its conflicts to standard output,
        // while merge writes them to standard error.
        QCOMPARE(resolve.err, QByteArray());
        QCOMPARE(resolve.out, report);
        QCOMPARE(resolve.status, status);
        // Holds for both statuses: the markers are gone, and a cell still in dispute holds ours.
        QCOMPARE(read_file(repo().path(name)), merged);
        if (status == 0) {
            QCOMPARE(repo().unmerged(), QByteArray());
            // A name after a bare colon is the version in the index, so this checks what was
            // staged and not merely what lies in the work tree.
            QCOMPARE(repo().git({QStringLiteral("show"), QStringLiteral(":") + name}).out, merged);
            // With nothing unmerged left, an ordinary commit concludes the merge. --no-edit takes
            // the message git prepared, so no editor opens and blocks the test.
            QCOMPARE(repo().git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--no-edit")}).status,
                     0);
        } else {
            // The index still holds the file as unmerged, so git refuses to commit until the user
            // has run git add.
            QVERIFY(repo().unmerged().endsWith("\tpack one/my level.txt\n"));
        }
    }

    // What resolve leaves alone: a file that is no level, and a path
    // without a conflict.
    void resolve_leaves_what_it_cannot_merge()
    {
        if (!have_git())
            QSKIP("git is not installed");
        // Builds a conflict in a file that is no level: main and side start from "a" and each
        // changes that one line.
        QVERIFY(repo().commit(QStringLiteral("notes.md"), "a\n", QStringLiteral("notes")));
        QVERIFY(repo().switch_to(QStringLiteral("side"), true));
        QVERIFY(repo().commit(QStringLiteral("notes.md"), "b\n", QStringLiteral("b")));
        QVERIFY(repo().switch_to(QStringLiteral("main")));
        QVERIFY(repo().commit(QStringLiteral("notes.md"), "c\n", QStringLiteral("c")));
        QCOMPARE(repo().git({QStringLiteral("merge"), QStringLiteral("side")}).status, 1);

        // Without paths, a conflicted file that is no level is counted on standard error but is no
        // failure, hence status 0.
        ToolRun resolve = repo().tool({QStringLiteral("resolve")});
        QCOMPARE(resolve.status, 0);
        QCOMPARE(resolve.out, QByteArray());
        QCOMPARE(resolve.err,
                 QByteArray("razirava-levels: resolve: no conflicted level file\n"
                            "razirava-levels: resolve: 1 conflicted file is no level; left as git left "
                            "it\n"));

        // With paths, the same file is an error, since the user asked for it by name: it gets a
        // line with the reason, and the status is 2.
        resolve = repo().tool({QStringLiteral("resolve"), QStringLiteral("notes.md"), LEVEL});
        QCOMPARE(resolve.status, 2);
        QVERIFY2(resolve.out.startsWith("notes.md: left as git left it: the base version is not a plain level ("),
                 resolve.out);
        // The second path is still looked at after the first could not be merged, and the
        // complaint about it is the only text on standard error.
        QCOMPARE(resolve.err, QByteArray("razirava-levels: resolve: level.txt: no conflicted file there\n"));
    }

    // With one side deleted, the index holds a base and theirs but no version of ours, so there
    // are no three sets of cells to merge.
    void resolve_leaves_a_deleted_level()
    {
        if (!have_git())
            QSKIP("git is not installed");
        QVERIFY(repo().commit(LEVEL, BASE, QStringLiteral("base")));
        QVERIFY(repo().switch_to(QStringLiteral("side"), true));
        QVERIFY(repo().commit(LEVEL, _with(BASE, {{3, 5, '*'}}), QStringLiteral("changed")));
        QVERIFY(repo().switch_to(QStringLiteral("main")));
        // The deletion is staged and committed on main, which makes it "our side" in the merge
        // that follows.
        QVERIFY(repo().git({QStringLiteral("rm"), QStringLiteral("-q"), LEVEL}).status == 0);
        QVERIFY(repo()
                    .git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("gone")})
                    .status
                == 0);
        QCOMPARE(repo().git({QStringLiteral("merge"), QStringLiteral("side")}).status, 1);

        const ToolRun resolve = repo().tool({QStringLiteral("resolve")});
        // The message says which side deleted the file, because the choice between keeping and
        // deleting it is left to the user.
        QCOMPARE(resolve.out,
                 QByteArray("level.txt: left as git left it: our side deleted it and theirs changed it\n"));
        // Status 1, as for a conflict left to settle, unlike the 2 for a named file that could not
        // be read as a level.
        QCOMPARE(resolve.status, 1);
        QVERIFY(repo().unmerged().endsWith("\tlevel.txt\n"));
    }

    // Twice the same set-up changes nothing; what was in .gitattributes
    // stays, in its line ends, and git reads the patterns as meant.
    void git_setup_is_idempotent()
    {
        if (!have_git())
            QSKIP("git is not installed");
        const QString attributes = repo().path(QStringLiteral(".gitattributes"));
        // One file covers three cases: a foreign line ending in CR LF, a line of the tool's own
        // that lacks -whitespace, and a last line without a line end, which must get one before
        // anything is appended.
        QVERIFY(write_file(attributes, "*.png binary\r\nlevels/*.txt merge=razirava diff=razirava"));
        // The second pattern holds a space. Git ends an unquoted pattern at the first space, so
        // the tool has to write this one in quotes.
        const QStringList setup{QStringLiteral("git-setup"), QStringLiteral("levels/*.txt"),
                                QStringLiteral("my levels/*.txt")};
        const ToolRun first = repo().tool(setup, repo().top());
        QCOMPARE(first.err, QByteArray());
        QCOMPARE(first.status, 0);
        // Our line without -whitespace is upgraded in place, not repeated.
        const QByteArray expected =
            "*.png binary\r\nlevels/*.txt merge=razirava diff=razirava -whitespace\r\n"
            "\"my levels/*.txt\" merge=razirava diff=razirava -whitespace\r\n";
        QCOMPARE(read_file(attributes), expected);
        // Kept to compare with after the second run, which must neither repeat a section nor
        // rewrite the file.
        const QByteArray config = read_file(repo().path(QStringLiteral(".git/config")));
        QVERIFY(config.contains("[merge \"razirava\"]"));

        QVERIFY(QDir(repo().top()).mkdir(QStringLiteral("levels")));
        // Run from a subfolder this time: the tool must still find the .gitattributes at the top
        // and write the patterns as given, without "levels/" in front.
        const ToolRun second = repo().tool(setup, repo().path(QStringLiteral("levels")));
        QCOMPARE(second.status, 0);
        QCOMPARE(read_file(attributes), expected);
        QCOMPARE(read_file(repo().path(QStringLiteral(".git/config"))), config);

        // Asks git itself how it reads the quoted pattern. The path need not exist for that, and
        // nothing here creates it.
        const ToolRun attribute = repo().git({QStringLiteral("check-attr"), QStringLiteral("merge"),
                                              QStringLiteral("--"), QStringLiteral("my levels/07.txt")});
        QCOMPARE(attribute.out, QByteArray("my levels/07.txt: merge: razirava\n"));
        // The driver git runs is this very tool.
        const QByteArray driver = repo().git({QStringLiteral("config"), QStringLiteral("merge.razirava.driver")}).out;
        // Git hands this command to a shell, so the tool's path is in single quotes. The "--"
        // before the files keeps a name such as "-7 it's.txt" from being read as an option.
        QCOMPARE(driver,
                 "'" + QFileInfo(LEVELS_TOOL_PATH).absoluteFilePath().toUtf8()
                     + "' merge --git --marker-size %L -- %O %A %B %P\n");
    }

    // --global: the drivers in the user's own config and the patterns in the
    // user's own attributes file; the repository it runs in is not touched.
    void git_setup_global()
    {
        if (!have_git())
            QSKIP("git is not installed");
        const ToolRun run =
            repo().tool({QStringLiteral("git-setup"), QStringLiteral("--global"), QStringLiteral("*.txt")});
        QCOMPARE(run.status, 0);
        // `home_path()` is in the test's own home, so even --global changes nothing of the user
        // running the tests.
        QVERIFY(read_file(repo().home_path(QStringLiteral(".gitconfig"))).contains("[merge \"razirava\"]"));
        QVERIFY(!read_file(repo().path(QStringLiteral(".git/config"))).contains("razirava"));
        QVERIFY(!QFileInfo::exists(repo().path(QStringLiteral(".gitattributes"))));
        // This is where git looks for the user's attributes when no other file is configured, so
        // the patterns work without a further setting.
        QCOMPARE(read_file(repo().home_path(QStringLiteral(".config/git/attributes"))),
                 QByteArray("*.txt merge=razirava diff=razirava -whitespace\n"));
        // Without a pattern git-setup only reports. Status 0 here, in a repository with no set-up
        // of its own, shows that the report counts the user's config and attributes too.
        QCOMPARE(repo().tool({QStringLiteral("git-setup")}).status, 0);
    }

    // Walks one repository through four states: nothing set up, all set up, the merge driver's
    // config gone, and a foreign driver named. Each step builds on the one before, so the order
    // matters.
    void git_setup_reports_missing_drivers()
    {
        if (!have_git())
            QSKIP("git is not installed");
        const QStringList report{QStringLiteral("git-setup")};
        ToolRun run = repo().tool(report);
        QCOMPARE(run.status, 1);
        // No attribute naming the drivers is a failure in itself, as git would never call them.
        QVERIFY2(run.err.contains("no attribute names the 'razirava' drivers"), run.err);

        QVERIFY(_set_up());
        run = repo().tool(report);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);

        // A clone: the attributes came along, the config did not.
        QCOMPARE(
            repo()
                .git({QStringLiteral("config"), QStringLiteral("--remove-section"), QStringLiteral("merge.razirava")})
                .status,
            0);
        // Only the merge section was removed, so the diff driver is still configured and must not
        // be listed as missing.
        run = repo().tool(report);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.contains("merge driver 'razirava': not configured (merge.razirava.driver is not set)\n"),
                 run.out);
        // The semicolon shows that more text follows for the tool's own driver. For 'other' below,
        // the whole line is compared and ends at the name.
        QVERIFY2(run.err.contains("not configured: merge driver 'razirava';"), run.err);
        QVERIFY(!run.err.contains("diff driver"));

        // Another tool's driver, named and not configured, is missing too;
        // setting it up is that tool's business.
        QVERIFY(_set_up());
        const QString attributes = repo().path(QStringLiteral(".gitattributes"));
        // Appended to what is there, so the razirava lines stay in force and 'other' is the only
        // driver missing.
        QVERIFY(write_file(attributes, read_file(attributes) + "*.bin merge=other\n"));
        run = repo().tool(report);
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
        // The byte 0xFF never occurs in valid UTF-8. Theirs equals the base, so the line merge
        // simply takes ours, with that byte kept.
        QTest::newRow("not UTF-8") << _with(BASE, {{3, 5, '\xff'}}) << BASE << 0
                                   << QByteArray("ours.txt is not a plain level (the file is not valid UTF-8 text)");
        // Two findings of one rule: the reason names the first, as check lists it first.
        const int row = ow::GRID_WIDTH + 1;
        const QByteArray two_strays =
            BASE.left(5 * row + 3) + 'X' + BASE.mid(5 * row + 3, 7 * row + 7) + 'Q' + BASE.mid(12 * row + 10);
        QTest::newRow("two stray characters, clean")
            << two_strays << _with(BASE, {{20, 16, '|'}}) << 0
            << QByteArray("ours.txt is not a plain level (line 6, column 4: 'X' (U+0058) is not a level character");
    }

    void merge_falls_back_to_line_merge()
    {
        if (!have_git())
            QSKIP("git is not installed");
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(int, status);
        QFETCH(QByteArray, why);
        QVERIFY(write_file(repo().path(QStringLiteral("base.txt")), BASE));
        QVERIFY(write_file(repo().path(QStringLiteral("ours.txt")), ours));
        QVERIFY(write_file(repo().path(QStringLiteral("theirs.txt")), theirs));
        // Git's own result is what the tool must match. With -p it is printed and ours.txt stays
        // as it was for the tool to read. Git takes ours before the base, whereas the tool takes
        // the base first.
        const ToolRun git = repo().git({QStringLiteral("merge-file"), QStringLiteral("-p"), QStringLiteral("ours.txt"),
                                        QStringLiteral("base.txt"), QStringLiteral("theirs.txt")});

        const ToolRun merge =
            repo().tool({QStringLiteral("merge"), QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                         QStringLiteral("theirs.txt"), QStringLiteral("-o"), QStringLiteral("out.txt")});
        QCOMPARE(merge.status, status);
        QVERIFY2(merge.err.startsWith("razirava-levels: merge: out.txt: " + why), merge.err);
        QVERIFY(merge.err.contains("); merging it line by line with git merge-file\n"));
        // Equal byte for byte, conflict labels included: git uses the file names as labels by
        // default, so the tool must do so too.
        QCOMPARE(read_file(repo().path(QStringLiteral("out.txt"))), git.out);
        // Checks the table against git, so that a wrong status in a data row is not blamed on the
        // tool.
        QCOMPARE(git.status, status);
    }

    // A base with git's markers in it (the merge bases of a criss-cross
    // merge, merged line by line) is no plain level: merged by git's line
    // merge and named, even when ours is no plain level either, on its own
    // as in git's driver.
    void merge_names_a_conflicted_base_data()
    {
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<bool>("driver");

        const QByteArray ours = _with(BASE, {{3, 5, '*'}});
        QTest::newRow("ours and theirs levels") << ours << false;
        QTest::newRow("ours and theirs levels, git's driver") << ours << true;
        // With ours unfit as well, the tool has two files it could name; the test expects the
        // base, whose markers point to an unfinished merge.
        QTest::newRow("ours no plain level either") << ours + "# the hard one\n" << false;
    }

    void merge_names_a_conflicted_base()
    {
        if (!have_git())
            QSKIP("git is not installed");
        QFETCH(QByteArray, ours);
        QFETCH(bool, driver);
        QVERIFY(write_file(repo().path(QStringLiteral("base.txt")), with_conflict_markers(BASE)));
        QVERIFY(write_file(repo().path(QStringLiteral("ours.txt")), ours));
        QVERIFY(write_file(repo().path(QStringLiteral("theirs.txt")), _with(BASE, {{20, 5, '|'}})));
        // In driver mode the tool labels the sides by role, so git's run gets the same labels, in
        // the order of its files: ours, base, theirs. Otherwise git's default, the file names, is
        // what the tool must match.
        QStringList labels;
        if (driver)
            labels << QStringLiteral("-L") << QStringLiteral("ours") << QStringLiteral("-L") << QStringLiteral("base")
                   << QStringLiteral("-L") << QStringLiteral("theirs");
        // Has to run before the tool, which in driver mode writes its result over ours.txt.
        const ToolRun git = repo().git(
            QStringList{QStringLiteral("merge-file"), QStringLiteral("-p")} + labels
            + QStringList{QStringLiteral("ours.txt"), QStringLiteral("base.txt"), QStringLiteral("theirs.txt")});

        const QStringList versions{QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                                   QStringLiteral("theirs.txt")};
        // In driver mode the fourth file is just the path to show in messages, as git would pass
        // it; nothing here writes level.txt. On its own the tool takes the name of the result from
        // -o.
        const ToolRun merge =
            repo().tool(QStringList{QStringLiteral("merge")}
                        + (driver ? QStringList{QStringLiteral("--git")} + versions + QStringList{LEVEL}
                                  : versions + QStringList{QStringLiteral("-o"), QStringLiteral("out.txt")}));
        // The whole text is compared, so naming ours as well, in the row where it has a note,
        // would fail.
        QCOMPARE(merge.err,
                 "razirava-levels: merge: " + QByteArray(driver ? "level.txt: BASE" : "out.txt: base.txt")
                     + " is not a plain level (line 2, column 1: git merge conflict marker: the file is an "
                       "unfinished merge; run 'razirava-levels resolve' to finish it [conflict-marker]); merging it "
                       "line by line with git merge-file\n");
        QCOMPARE(merge.status, git.status);
        QCOMPARE(read_file(repo().path(driver ? QStringLiteral("ours.txt") : QStringLiteral("out.txt"))), git.out);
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

        // Only ours has CR LF. The change taken from theirs must arrive in those line ends too,
        // with no mixture in the result.
        QTest::newRow("CR LF ours") << BASE << _crlf(_with(BASE, {{20, 5, '|'}})) << _with(BASE, {{3, 5, '*'}})
                                    << QStringLiteral("out.txt") << _crlf(_with(BASE, {{3, 5, '*'}, {20, 5, '|'}})) << 0
                                    << QByteArray();
        // Line ends of CR alone, as old Mac editors write them.
        QTest::newRow("CR ours") << BASE << QByteArray(_with(BASE, {{20, 5, '|'}})).replace('\n', '\r')
                                 << _with(BASE, {{3, 5, '*'}}) << QStringLiteral("out.txt")
                                 << QByteArray(_with(BASE, {{3, 5, '*'}, {20, 5, '|'}})).replace('\n', '\r') << 0
                                 << QByteArray();
        // Base and theirs differ from ours in every line end but in only one cell. Just that cell
        // may count as a change, and the result keeps the plain line feeds of ours.
        QTest::newRow("CR LF theirs") << _crlf(BASE) << BASE << _crlf(_with(BASE, {{3, 5, '*'}})) << QStringLiteral("-")
                                      << _with(BASE, {{3, 5, '*'}}) << 0 << QByteArray();
        // The mark at the start of ours must not shift the cells of the first row or count as a
        // change, and the result is written without it.
        QTest::newRow("a byte-order mark") << BASE << "\xEF\xBB\xBF" + BASE << _with(BASE, {{3, 5, '*'}})
                                           << QStringLiteral("-") << _with(BASE, {{3, 5, '*'}}) << 0 << QByteArray();
        QTest::newRow("conflict")
            << BASE << _with(BASE, {{27, 18, '|'}}) << _with(BASE, {{27, 18, '#'}}) << QStringLiteral("out.txt")
            << _with(BASE, {{27, 18, '|'}}) << 1
            << QByteArray(
                   "out.txt:19:28: error: (27, 18) was changed on both sides: empty in the base, ladder in "
                   "ours, solid brick in theirs; the merge keeps ours [merge-conflict]\n");
        // With the result on standard output there is no file to point to, so the conflict names
        // ours.txt, whose cell was kept. Emptying a cell counts as a change like any other.
        QTest::newRow("conflict to standard output")
            << BASE << _with(BASE, {{0, 1, ' '}}) << _with(BASE, {{0, 1, '#'}}) << QStringLiteral("-")
            << _with(BASE, {{0, 1, ' '}}) << 1
            << QByteArray(
                   "ours.txt:2:1: error: (0, 1) was changed on both sides: brick in the base, empty in ours, "
                   "solid brick in theirs; the merge keeps ours [merge-conflict]\n");
    }

    // Has no check for git and works in the home folder, not in the repository, so these rows run
    // on a machine without git as well.
    void merge_on_its_own()
    {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QString, out);
        QFETCH(QByteArray, merged);
        QFETCH(int, status);
        QFETCH(QByteArray, report);
        const QString folder = repo().home();
        QVERIFY(write_file(folder + QStringLiteral("/base.txt"), base));
        QVERIFY(write_file(folder + QStringLiteral("/ours.txt"), ours));
        QVERIFY(write_file(folder + QStringLiteral("/theirs.txt"), theirs));

        const ToolRun merge =
            repo().tool({QStringLiteral("merge"), QStringLiteral("base.txt"), QStringLiteral("ours.txt"),
                         QStringLiteral("theirs.txt"), QStringLiteral("-o"), out},
                        folder);
        // Compared whole: a clean merge must print nothing at all on standard error.
        QCOMPARE(merge.err, report);
        QCOMPARE(merge.status, status);
        // An output name of "-" means standard output; otherwise the result is read back from the
        // file.
        QCOMPARE(out == QStringLiteral("-") ? merge.out : read_file(folder + QLatin1Char('/') + out), merged);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLevelsGit)
#include "test_levels_git.moc"
#include "moc_git_test_case.cpp"
