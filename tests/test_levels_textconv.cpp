// razirava-levels diff --textconv, as git's diff driver: a plain level as one
// line per cell, anything else under the same pattern (a README, credits, a
// level with a note) byte for byte, so git diff, log -p and show show its
// text; run on its own and by real git in the places a team works from.

#include "git_repository.h"

#include <QTest>

namespace {

// The cell lines of a level: the first and the one a test changes.
const QByteArray FIRST_CELL = "(0, 0) empty\n(1, 0) bear\n";

} // namespace

class TestLevelsTextconv : public QObject
{
    Q_OBJECT
private:
    bool _have_git = false;

private Q_SLOTS:
    void initTestCase() { _have_git = isolate_git(); }

    void prints_what_is_no_plain_level_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("as_cells");

        const QByteArray level = sound_level();
        QTest::newRow("a plain level") << level << true;
        QTest::newRow("a plain level in CR LF") << QByteArray(level).replace("\n", "\r\n") << true;
        QTest::newRow("with a byte-order mark") << "\xEF\xBB\xBF" + level << true;
        // A game rule is no reason: the merge merges it cell by cell too.
        QTest::newRow("no door yet") << with_cells(level, {{7, 0, ' '}}) << true;
        QTest::newRow("a README") << QByteArray("World one\n\nTwelve levels.\n") << false;
        QTest::newRow("credits, non-ASCII") << QByteArray("Levels: Zo\xc3\xab, J\xc3\xbcrgen\n") << false;
        QTest::newRow("a note after the level") << level + "# the hard one\n" << false;
        QTest::newRow("a tab in a row") << with_cells(level, {{5, 5, '\t'}}) << false;
        QTest::newRow("conflict markers") << level.left(29) + "<<<<<<< HEAD\n" + level.mid(29, 29) + "=======\n"
                + level.mid(29, 29) + ">>>>>>> side\n"
                + level.mid(58) << false;
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    // Run on its own: cells for a plain level, else the bytes as they are.
    void prints_what_is_no_plain_level()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, as_cells);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("file é.txt"));
        QVERIFY(write_file(file, content));
        const ToolRun run = run_levels_tool({QStringLiteral("diff"), QStringLiteral("--textconv"), file});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        if (as_cells) {
            QVERIFY2(run.out.startsWith(FIRST_CELL), run.out);
            QCOMPARE(run.out.count('\n'), 28 * 19);
        } else {
            QCOMPARE(run.out, content);
        }
    }

    // Git calls it with one file; anything more is a mistake of whoever set
    // it up, said as a usage error rather than half obeyed.
    void takes_one_file_and_nothing_else_data()
    {
        const QString textconv = QStringLiteral("--textconv");
        const QString file = QStringLiteral("level.txt");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("a second file") << QStringList{textconv, file, file};
        QTest::newRow("--json") << QStringList{textconv, file, QStringLiteral("--json")};
        QTest::newRow("--textconv twice") << QStringList{textconv, file, textconv, file};
    }
    void takes_one_file_and_nothing_else()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(write_file(dir.filePath(QStringLiteral("level.txt")), sound_level()));
        const ToolRun run = run_levels_tool(QStringList{QStringLiteral("diff")} + arguments, dir.path());
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("razirava-levels: --textconv takes one FILE and nothing else\nUsage: "
                                    "razirava-levels diff "),
                 run.err.constData());
    }

    void git_shows_text_as_text_data()
    {
        QTest::addColumn<QString>("repository"); // the repository's folder name
        QTest::addColumn<QString>("folder");     // where git runs, from the top
        QTest::addColumn<bool>("linked");        // from a linked worktree
        QTest::addColumn<bool>("autocrlf");
        QTest::newRow("the top") << QStringLiteral("repo") << QString() << false << false;
        QTest::newRow("a subfolder") << QStringLiteral("repo") << QStringLiteral("levels") << false << false;
        QTest::newRow("a linked worktree") << QStringLiteral("repo") << QString() << true << false;
        QTest::newRow("core.autocrlf=true") << QStringLiteral("repo") << QString() << false << true;
        QTest::newRow("spaces and accents")
            << QStringLiteral("my pack é") << QStringLiteral("levels") << false << false;
    }

    // One pattern covers the levels and the pack's text files: git diff,
    // log -p and show list a level's cells and every other change as text.
    void git_shows_text_as_text()
    {
        if (!_have_git)
            QSKIP("git is not installed");
        QFETCH(QString, repository);
        QFETCH(QString, folder);
        QFETCH(bool, linked);
        QFETCH(bool, autocrlf);
        GitRepository repo(repository);
        QVERIFY(repo.ready());
        if (autocrlf)
            QCOMPARE(
                repo.git({QStringLiteral("config"), QStringLiteral("core.autocrlf"), QStringLiteral("true")}).status,
                0);
        QCOMPARE(repo.tool({QStringLiteral("git-setup"), QStringLiteral("levels/*.txt")}).status, 0);
        const QByteArray level = sound_level();
        QVERIFY(repo.write(QStringLiteral("levels/01.txt"), level));
        QVERIFY(repo.write(QStringLiteral("levels/02.txt"), level));
        QVERIFY(repo.write(QStringLiteral("levels/README.txt"), "World one\n"));
        QVERIFY(repo.write(QStringLiteral("levels/credits.txt"), "Zo\xc3\xab\n"));
        QCOMPARE(repo.git({QStringLiteral("add"), QStringLiteral(".")}).status, 0);
        QCOMPARE(repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("a")})
                     .status,
                 0);
        QString top = repo.top();
        if (linked) {
            top = repo.home() + QStringLiteral("/second tree");
            QCOMPARE(repo.git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), top,
                               QStringLiteral("-b"), QStringLiteral("side")})
                         .status,
                     0);
        }
        // As git checks a file out there: with core.autocrlf, in CR LF (git
        // hands the textconv the old side so too).
        const auto in_tree = [&](const QString &name, QByteArray content) {
            if (autocrlf)
                content.replace("\n", "\r\n");
            return write_file(top + QLatin1Char('/') + name, content);
        };
        QVERIFY(in_tree(QStringLiteral("levels/01.txt"), with_cells(level, {{3, 5, '|'}})));
        QVERIFY(in_tree(QStringLiteral("levels/02.txt"), level + "# the hard one\n"));
        QVERIFY(in_tree(QStringLiteral("levels/README.txt"), "World one\nNow with ladders.\n"));
        QVERIFY(in_tree(QStringLiteral("levels/credits.txt"), "Zo\xc3\xab, J\xc3\xbcrgen\n"));
        const QString here = folder.isEmpty() ? top : top + QLatin1Char('/') + folder;
        const QByteArray cell = "-(3, 5) empty\n+(3, 5) ladder\n";
        const QByteArray note = "+# the hard one\n";
        const QByteArray readme = "+Now with ladders.\n";
        const QByteArray credits = "-Zo\xc3\xab\n+Zo\xc3\xab, J\xc3\xbcrgen\n";

        ToolRun diff = repo.git({QStringLiteral("diff")}, here);
        QCOMPARE(diff.status, 0);
        diff.out.replace("\r", "");
        for (const QByteArray &shown : {cell, note, readme, credits})
            QVERIFY2(diff.out.contains(shown), diff.out);
        QVERIFY2(!diff.out.contains("moving brick"), diff.out);

        QCOMPARE(repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("-m"),
                           QStringLiteral("b")},
                          here)
                     .status,
                 0);
        for (const QStringList &command :
             {QStringList{QStringLiteral("show")},
              QStringList{QStringLiteral("log"), QStringLiteral("-p"), QStringLiteral("-1")}}) {
            ToolRun shown = repo.git(command, here);
            QCOMPARE(shown.status, 0);
            shown.out.replace("\r", "");
            for (const QByteArray &change : {cell, note, readme, credits})
                QVERIFY2(shown.out.contains(change), shown.out);
        }
    }

    // How to make a patch that applies is said where a user looks.
    void says_how_to_make_a_patch()
    {
        const ToolRun help = run_levels_tool({QStringLiteral("diff"), QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.contains("make patches with 'git format-patch' or with\n'git diff --no-textconv'"), help.out);
        const ToolRun setup = run_levels_tool({QStringLiteral("git-setup"), QStringLiteral("--help")});
        QVERIFY2(setup.out.contains("make patches with 'git format-patch' or 'git diff --no-textconv'"), setup.out);
    }
};

QTEST_GUILESS_MAIN(TestLevelsTextconv)
#include "test_levels_textconv.moc"
