// razirava-levels diff, run as a process: each changed cell once, placed
// where its character stands in the new file, diff(1)'s exit statuses; and
// its textconv under real git, so that git diff, git log -p and git show
// list a changed cell with its place and both types.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One row of the level, 28 cells wide. It has to be defined before OLD and NEW, because constants
// in one file are initialised in the order they are written and both are built from it.
const QString FLOOR(28, QLatin1Char('*'));
// The door stands at x 7 of the first row, after the bear at 1 and the candy at 4; the second row
// is all brick.
const QByteArray OLD = level_file_bytes({QStringLiteral(" P  G  D"), FLOOR});
// A door moved from (7, 0) to (5, 0), a ladder put on the floor at (3, 1).
const QByteArray NEW = level_file_bytes({QStringLiteral(" P  GD"), QStringLiteral("***|") + FLOOR.mid(4)});
const QByteArray NEW_LINES =
    "new:1:6: (5, 0) empty -> door\n"
    "new:1:8: (7, 0) door -> empty\n"
    "new:2:4: (3, 1) brick -> ladder\n";

} // namespace

// initTestCase() writes the level files once, and the tests that follow hand their bare names to
// the tool, which runs inside that directory. names_every_type() and git_shows_cells() write to
// directories of their own, so the shared files stay as they were first written.
class TestLevelsDiff : public QObject
{
    Q_OBJECT
private:
    // Holds the shared level files until the test object is destroyed, which removes the directory
    // with them.
    QTemporaryDir _dir;

private Q_SLOTS:
    void initTestCase()
    {
        // A check that fails in initTestCase() keeps Qt Test from running the test functions, so
        // none of them meets a half-written set of files.
        QVERIFY(_dir.isValid());
        QVERIFY(write_file(_dir.filePath(QStringLiteral("old")), OLD));
        QVERIFY(write_file(_dir.filePath(QStringLiteral("new")), NEW));
        // The same level with CR LF line ends and a note after it: no cell differs.
        QVERIFY(write_file(_dir.filePath(QStringLiteral("old, crlf")), QByteArray(OLD).replace("\n", "\r\n") + "note"));
        // A level with a floor on its last row, and the same cut short: its
        // text reaches no cell past (25, 18).
        QStringList rows(19);
        rows[18] = FLOOR;
        const QByteArray floored = level_file_bytes(rows);
        QVERIFY(write_file(_dir.filePath(QStringLiteral("floored")), floored));
        // The three bytes cut are the last line end and the bricks at x 26 and 27, so exactly two
        // cells lose their character.
        QVERIFY(write_file(_dir.filePath(QStringLiteral("short")), floored.left(floored.size() - 3)));
        // The byte 0xFF occurs nowhere in valid UTF-8, so the file cannot be decoded although a
        // whole level follows.
        QVERIFY(write_file(_dir.filePath(QStringLiteral("not utf-8")), "\xFF\xFE" + OLD));
        // NEW with two skipped characters before it: its cells stand two
        // columns further right on the first line.
        QVERIFY(write_file(_dir.filePath(QStringLiteral("noted")), "VV" + NEW));
        // What git leaves when two branches change the same row.
        QVERIFY(write_file(_dir.filePath(QStringLiteral("conflicted")),
                           "<<<<<<< HEAD\n" + OLD.left(29) + "=======\n" + NEW.left(29) + ">>>>>>> theirs\n"
                               + OLD.mid(29)));
    }

    void compares_data()
    {
        // The column types must match those compares() fetches. `err` holds only the start of the
        // expected error output, while `out` is the whole of standard output.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QString old_file = QStringLiteral("old");
        QTest::newRow("changed cells") << QStringList{old_file, QStringLiteral("new")} << 1 << NEW_LINES
                                       << QByteArray();
        QTest::newRow("placed in the new file")
            << QStringList{old_file, QStringLiteral("noted")} << 1
            << QByteArray(
                   "noted:1:8: (5, 0) empty -> door\nnoted:1:10: (7, 0) door -> empty\n"
                   "noted:2:4: (3, 1) brick -> ladder\n")
            << QByteArray();
        QTest::newRow("the same level") << QStringList{old_file, old_file} << 0 << QByteArray() << QByteArray();
        // Status 0 shows that cells are compared, not bytes: neither the carriage returns nor the
        // text after the last cell counts as a change.
        QTest::newRow("the same cells, written otherwise")
            << QStringList{old_file, QStringLiteral("old, crlf")} << 0 << QByteArray() << QByteArray();
        // A cell the new text has no character for counts as empty, and its line names the file
        // without a line and column, as there is no place to point to.
        QTest::newRow("cells the new text does not reach")
            << QStringList{QStringLiteral("floored"), QStringLiteral("short")} << 1
            << QByteArray("short: (26, 18) brick -> empty\nshort: (27, 18) brick -> empty\n") << QByteArray();
        QTest::newRow("unreadable") << QStringList{old_file, QStringLiteral("missing")} << 2 << QByteArray()
                                    << QByteArray("razirava-levels: diff: missing: ");
        // Only the first error line is held here; both_unreadable_named() checks that the second
        // file is reported too.
        QTest::newRow("both unreadable, both named")
            << QStringList{QStringLiteral("not utf-8"), QStringLiteral("missing")} << 2 << QByteArray()
            << QByteArray("razirava-levels: diff: not utf-8: ");
        // The 1 after the file name is the line of the opening conflict marker. Nothing goes to
        // standard output, so a conflicted file is never taken for a changed level.
        QTest::newRow("left conflicted by git")
            << QStringList{old_file, QStringLiteral("conflicted")} << 2 << QByteArray()
            << QByteArray(
                   "razirava-levels: diff: conflicted:1: git left a merge conflict in it; finish the merge first\n");
        // A wrong number of files is a usage error: the message has no colon after "diff", unlike
        // the errors about a file, and the usage follows it.
        QTest::newRow("one file") << QStringList{old_file} << 2 << QByteArray()
                                  << QByteArray("razirava-levels: diff needs two files, OLD and NEW\nUsage: ");
        QTest::newRow("three files") << QStringList{old_file, old_file, old_file} << 2 << QByteArray()
                                     << QByteArray("razirava-levels: diff takes two files, OLD and NEW\nUsage: ");
    }

    void compares()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // Running in the directory of the files lets the arguments be bare names, and the expected
        // output then holds no temporary path.
        const ToolRun run = run_levels_tool(QStringList{QStringLiteral("diff")} + arguments, _dir.path());
        QCOMPARE(run.out, out);
        // Every text starts with an empty prefix, so the second half is needed: it fails a row
        // that expects no error but gets one. The rest of a message, such as the system's reason,
        // is left open.
        QVERIFY2(run.err.startsWith(err) && run.err.isEmpty() == err.isEmpty(), run.err.constData());
        QCOMPARE(run.status, status);
    }

    void both_unreadable_named()
    {
        const ToolRun run = run_levels_tool(
            {QStringLiteral("diff"), QStringLiteral("not utf-8"), QStringLiteral("missing")}, _dir.path());
        QCOMPARE(run.err.count('\n'), 2);
        QVERIFY(run.err.contains("razirava-levels: diff: missing: "));
    }

    void json()
    {
        const ToolRun run = run_levels_tool(
            {QStringLiteral("diff"), QStringLiteral("--json"), QStringLiteral("floored"), QStringLiteral("short")},
            _dir.path());
        QCOMPARE(run.status, 1);
        const QJsonDocument document = QJsonDocument::fromJson(run.out);
        // Parsing the output and writing it again must give the same bytes, which pins the
        // indentation and the key order as well as the values.
        QCOMPARE(run.out, document.toJson(QJsonDocument::Indented));
        // A cell without a place has "line" and "column" present and null; an object that left the
        // keys out would not compare equal.
        const QJsonValue null(QJsonValue::Null);
        const QJsonArray expected{
            QJsonObject{{QStringLiteral("file"), QStringLiteral("short")},
                        {QStringLiteral("line"), null},
                        {QStringLiteral("column"), null},
                        {QStringLiteral("x"), 26},
                        {QStringLiteral("y"), 18},
                        {QStringLiteral("old"), QStringLiteral("brick")},
                        {QStringLiteral("new"), QStringLiteral("empty")}},
            QJsonObject{{QStringLiteral("file"), QStringLiteral("short")},
                        {QStringLiteral("line"), null},
                        {QStringLiteral("column"), null},
                        {QStringLiteral("x"), 27},
                        {QStringLiteral("y"), 18},
                        {QStringLiteral("old"), QStringLiteral("brick")},
                        {QStringLiteral("new"), QStringLiteral("empty")}},
        };
        QCOMPARE(document.array(), expected);
        const ToolRun placed = run_levels_tool(
            {QStringLiteral("diff"), QStringLiteral("--json"), QStringLiteral("old"), QStringLiteral("new")},
            _dir.path());
        // The ladder at (3, 1) is the last change in reading order, after both door cells on row
        // 0. toInt() gives 0 for anything but a number, so the place must not be written as a
        // string.
        const QJsonObject ladder = QJsonDocument::fromJson(placed.out).array().last().toObject();
        QCOMPARE(ladder[QStringLiteral("line")].toInt(), 2);
        QCOMPARE(ladder[QStringLiteral("column")].toInt(), 4);
        QCOMPARE(ladder[QStringLiteral("new")].toString(), QStringLiteral("ladder"));
    }

    // One line per cell, in reading order; a file that is no readable level
    // comes out as it is, so that git still shows its change.
    void textconv()
    {
        const QStringList arguments{QStringLiteral("diff"), QStringLiteral("--textconv"), QStringLiteral("new")};
        const ToolRun run = run_levels_tool(arguments, _dir.path());
        QCOMPARE(run.status, 0);
        const QList<QByteArray> lines = run.out.split('\n');
        // 28 times 19 is 532 cells, one line each; the one more is the empty piece split() leaves
        // after the final line feed. Checked first, it also keeps the indexes below in range.
        QCOMPARE(lines.size(), 28 * 19 + 1);
        QCOMPARE(lines[1], QByteArray("(1, 0) bear"));
        // The line of cell (x, y) has index 28 * y + x, so (3, 1) is at 31 and the last cell, (27,
        // 18), at 531.
        QCOMPARE(lines[28 + 3], QByteArray("(3, 1) ladder"));
        QCOMPARE(lines[28 * 19 - 1], QByteArray("(27, 18) empty"));

        for (const QString &name : {QStringLiteral("not utf-8"), QStringLiteral("conflicted")}) {
            const ToolRun raw =
                run_levels_tool({QStringLiteral("diff"), QStringLiteral("--textconv"), name}, _dir.path());
            // The status has to be 0 here, since git gives up on a diff when its textconv fails.
            QCOMPARE(raw.status, 0);
            QCOMPARE(raw.out, read_file(_dir.filePath(name)));
        }
        // A file that cannot be opened has no bytes to pass on, so this one is an error.
        const ToolRun missing = run_levels_tool(
            {QStringLiteral("diff"), QStringLiteral("--textconv"), QStringLiteral("missing")}, _dir.path());
        QCOMPARE(missing.status, 2);
    }

    // Scripts and git's word diff read a cell's type by the names the man
    // page lists, one for each character of the level alphabet.
    void names_every_type_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("space") << QStringLiteral(" ") << QByteArray("empty");
        QTest::newRow("*") << QStringLiteral("*") << QByteArray("brick");
        QTest::newRow("#") << QStringLiteral("#") << QByteArray("solid brick");
        QTest::newRow("|") << QStringLiteral("|") << QByteArray("ladder");
        QTest::newRow("-") << QStringLiteral("-") << QByteArray("bar");
        QTest::newRow("@") << QStringLiteral("@") << QByteArray("crate");
        QTest::newRow("D") << QStringLiteral("D") << QByteArray("door");
        QTest::newRow("P") << QStringLiteral("P") << QByteArray("bear");
        QTest::newRow("G") << QStringLiteral("G") << QByteArray("candy");
        QTest::newRow("E") << QStringLiteral("E") << QByteArray("bunny");
        QTest::newRow("1") << QStringLiteral("1") << QByteArray("scared bunny");
        QTest::newRow("2") << QStringLiteral("2") << QByteArray("smart bunny");
        QTest::newRow("^") << QStringLiteral("^") << QByteArray("moving brick up");
        QTest::newRow("v") << QStringLiteral("v") << QByteArray("moving brick down");
        QTest::newRow("<") << QStringLiteral("<") << QByteArray("moving brick left");
        QTest::newRow(">") << QStringLiteral(">") << QByteArray("moving brick right");
    }

    void names_every_type()
    {
        QFETCH(QString, character);
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The character under test is the second cell of the first row, (1, 0), so its name is on
        // the second output line: "*#" must give "(1, 0) solid brick".
        QVERIFY(write_file(dir.filePath(QStringLiteral("level")), level_file_bytes({QStringLiteral("*") + character})));
        const ToolRun run = run_levels_tool(
            {QStringLiteral("diff"), QStringLiteral("--textconv"), QStringLiteral("level")}, dir.path());
        QCOMPARE(run.status, 0);
        // value(1) gives an empty array when there are too few lines, so short output fails the
        // comparison instead of reading past the list. Comparing the whole line tells "bunny" from
        // "smart bunny".
        QCOMPARE(run.out.split('\n').value(1), "(1, 0) " + name);
    }

    // git's own diff, log and show through the textconv, set up as the man
    // page says.
    void git_shows_cells()
    {
        const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
        if (git.isEmpty())
            QSKIP("git is not installed");
        QTemporaryDir repo;
        QVERIFY(repo.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Nothing of the user's or the system's configuration, no pager, no colour.
        env.insert(QStringLiteral("HOME"), repo.path());
        env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        env.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
        // git needs a name and an address to commit, and with the configuration shut out they can
        // come only from the environment.
        for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
            env.insert(QString::fromLatin1(name), QStringLiteral("Level Designer"));
        for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
            env.insert(QString::fromLatin1(name), QStringLiteral("designer@example.invalid"));
        // Runs git in the repository and returns its standard output. A failure is only a warning
        // with git's own error text; the checks on the output are what fail the test.
        const auto run_git = [&](const QStringList &arguments) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.setWorkingDirectory(repo.path());
            process.start(git, arguments);
            // waitForFinished() is false both when git could not be started and when it runs
            // longer than two minutes. The exit code means something only after a normal exit, so
            // it is looked at last.
            const bool finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
            const QByteArray out = process.readAllStandardOutput();
            if (!finished || process.exitCode() != 0)
                qWarning("git %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                         process.readAllStandardError().constData());
            return out;
        };
        run_git({QStringLiteral("init"), QStringLiteral("-q")});
        // git hands this command to a shell with the file to convert added at the end; the single
        // quotes keep a tool path with spaces in one word.
        run_git({QStringLiteral("config"), QStringLiteral("diff.razirava.textconv"),
                 QLatin1Char('\'') + LEVELS_TOOL_PATH + QStringLiteral("' diff --textconv")});
        // The name after "diff=" must be the one in the configuration key above, or git would
        // compare the raw rows.
        QVERIFY(write_file(repo.filePath(QStringLiteral(".gitattributes")), "*.txt diff=razirava\n"));
        QVERIFY(write_file(repo.filePath(QStringLiteral("01.txt")), OLD));
        run_git({QStringLiteral("add"), QStringLiteral(".")});
        run_git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("first")});
        // Left unstaged, so that a plain git diff compares OLD in the index with NEW in the
        // working tree.
        QVERIFY(write_file(repo.filePath(QStringLiteral("01.txt")), NEW));

        const QByteArray worktree = run_git({QStringLiteral("diff")});
        // The cells on both sides of (3, 1) are unchanged, so its old and new lines stand directly
        // under each other.
        QVERIFY2(worktree.contains("-(3, 1) brick\n+(3, 1) ladder\n"), worktree.constData());
        QVERIFY2(worktree.contains("-(5, 0) empty\n") && worktree.contains("+(5, 0) door\n")
                     && worktree.contains("-(7, 0) door\n") && worktree.contains("+(7, 0) empty\n"),
                 worktree.constData());
        // Words are split at white space, so the coordinates are common to both sides and only the
        // type is marked as changed.
        const QByteArray words = run_git({QStringLiteral("diff"), QStringLiteral("--word-diff=plain")});
        QVERIFY2(words.contains("(3, 1) [-brick-]{+ladder+}\n"), words.constData());

        // With -a the changed level is staged as well; git already tracks it from the first
        // commit.
        run_git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("-m"),
                 QStringLiteral("second")});
        for (const QStringList &command :
             {QStringList{QStringLiteral("show")}, QStringList{QStringLiteral("log"), QStringLiteral("-p")}}) {
            const QByteArray shown = run_git(command);
            QVERIFY2(shown.contains("-(3, 1) brick\n+(3, 1) ladder\n"), shown.constData());
            // The changed row as the file has it must not show up, which proves that the textconv
            // was used and not the raw text.
            QVERIFY2(!shown.contains("+***|"), shown.constData());
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLevelsDiff)
#include "test_levels_diff.moc"
