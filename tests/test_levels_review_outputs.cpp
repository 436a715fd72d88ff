// razirava-levels review's outputs: the page on standard output, the
// summary appended into a pipe, and every error path (an unknown revision,
// no merge base, no repository, a page or summary that cannot be written,
// a usage error, missing tile pictures) as the one error line with the page
// untouched.

#include "git_test_case.h"
#include "review_page_reading.h"

#include <QTest>

#include <cerrno>

using namespace review_reading;

namespace {

const QString OUT = QStringLiteral("-o");
// A relative name, looked up under the repository through repo().path(PAGE) once the tool has run.
const QString PAGE = QStringLiteral("review.html");

} // namespace

// The tests that need a changed level build it the same way: write the attributes, commit a.txt,
// then write a longer a.txt and leave it uncommitted. A review given no revisions reports that
// uncommitted change.
class TestLevelsReviewOutputs : public GitTestCase
{
    Q_OBJECT

    ToolRun _sh(const QString &script, const QString &folder = {}) const
    {
        // Without a folder the script runs at the top of the repository. Commands chained with &&
        // stop at the first that fails, and its status becomes that of the run, so one comparison
        // with 0 covers the whole chain.
        return run_program(QStringLiteral("sh"), {QStringLiteral("-c"), script},
                           folder.isEmpty() ? repo().top() : folder);
    }

    // Reads the file anew at each call, so it gives the page as the latest run left it.
    QByteArray _page() const { return read_file(repo().path(PAGE)); }

private slots:
    // The error column holds the start of the message after the program's prefix. The rows for a
    // page that cannot be written stop at the colon, because the reason that follows comes from
    // the system.
    void error_paths_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");        // where the page would go
        QTest::addColumn<bool>("no_repository"); // GIT_DIR names nothing
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("an unknown revision")
            << QStringList{QStringLiteral("nosuch")} << PAGE << false << QByteArray("unknown revision 'nosuch'");
        // The side that fails is named by itself, not the whole range.
        QTest::newRow("an unknown side of a range")
            << QStringList{QStringLiteral("main..nosuch")} << PAGE << false << QByteArray("unknown revision 'nosuch'");
        // The newline in the name is expected as a backslash and an n. Printed raw, it would break
        // the message in two and fail the count of line ends in error_paths.
        QTest::newRow("a revision with a newline")
            << QStringList{QStringLiteral("no\nsuch")} << PAGE << false << QByteArray("unknown revision 'no\\nsuch'");
        // Three dots ask for the merge base, and lone is the orphan branch error_paths makes,
        // which shares no commit with main.
        QTest::newRow("no merge base") << QStringList{QStringLiteral("main...lone")} << PAGE << false
                                       << QByteArray("'main' and 'lone' have no merge base");
        QTest::newRow("not a repository") << QStringList() << PAGE << true << QByteArray("git: not a git repository");
        QTest::newRow("a page in a missing folder") << QStringList() << QStringLiteral("missing/review.html") << false
                                                    << QByteArray("cannot write missing/review.html: ");
        // error_paths makes this folder beforehand and checks afterwards that it is still empty.
        QTest::newRow("a page over a folder")
            << QStringList() << QStringLiteral("folder") << false << QByteArray("cannot write folder: ");
    }

    // Every row runs in the same repository, with branches main and lone and an uncommitted change
    // to a.txt, so a row differs from the others only in its arguments, its output name and
    // GIT_DIR.
    void error_paths()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QFETCH(bool, no_repository);
        QFETCH(QByteArray, error);
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), longer_level()));
        // The orphan branch starts from main's index, so its commit holds the same a.txt. Going
        // back to main therefore leaves the uncommitted change to a.txt in place.
        QCOMPARE(
            _sh(QStringLiteral("git checkout -q --orphan lone && git commit -qm lone && git checkout -q main")).status,
            0);
        QVERIFY(QDir().mkpath(repo().path(QStringLiteral("folder"))));
        // The rows that write to PAGE start with an older page, to show that a failed run keeps
        // it. The other two output names, a folder and a file in a missing folder, cannot have
        // one.
        const bool existing = out == PAGE;
        if (existing)
            QVERIFY(write_file(repo().path(out), "the page from before\n"));
        const ToolRun run =
            repo().tool(QStringList{QStringLiteral("review")} << arguments << OUT << out, {}, [&](QProcess &process) {
                if (!no_repository)
                    return;
                // Set on this one process, after the git commands of the setup have run, so the
                // setup still finds the real repository.
                QProcessEnvironment env = process.processEnvironment();
                env.insert(QStringLiteral("GIT_DIR"), repo().home_path(QStringLiteral("nothing")));
                process.setProcessEnvironment(env);
            });
        const QByteArray prefix = "razirava-levels: review: ";
        QVERIFY2(run.err.startsWith(prefix + error), run.err.constData());
        // With the check of the last character, this makes standard error exactly one complete
        // line: a second message or a Qt warning would add another line end.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.endsWith('\n'));
        QCOMPARE(run.status, 2);
        if (existing)
            QCOMPARE(read_file(repo().path(out)), QByteArray("the page from before\n"));
        else
            QVERIFY(!QFileInfo(repo().path(out)).isFile());
        // A partly written page left inside the folder would show up here.
        QCOMPARE(QDir(repo().path(QStringLiteral("folder"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        // The tool must report the missing folder, not create it.
        QVERIFY(!QFileInfo::exists(repo().path(QStringLiteral("missing"))));
    }

    // A summary that cannot be written is an error, but the page is written.
    void summary_that_cannot_be_written()
    {
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), longer_level()));
        const ToolRun run = repo().tool(
            {QStringLiteral("review"), QStringLiteral("--summary"), QStringLiteral("missing/summary.md"), OUT, PAGE});
        // Only the start is compared, as the system's reason follows the colon.
        QVERIFY2(run.err.startsWith("razirava-levels: review: cannot write the summary to missing/summary.md: "),
                 run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
        QCOMPARE(run.status, 2);
        // The status is 2 all the same, so the page has to be read back to show that it was
        // written with its level.
        QCOMPARE(level_names(_page()), QStringList{QStringLiteral("a.txt")});
    }

#ifdef Q_OS_UNIX
    // A summary named as the job's standard output (or any pipe) is
    // appended there as to a file, with no word of Qt's on standard error.
    void summary_to_a_pipe()
    {
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), longer_level()));
        const QString summary = repo().home_path(QStringLiteral("summary.md"));
        // The first run writes the summary to a new file, which gives the expected bytes for the
        // second. Both send the page to PAGE, so the second run's standard output carries the
        // summary alone.
        QCOMPARE(repo().tool({QStringLiteral("review"), QStringLiteral("--summary"), summary, OUT, PAGE}).status, 0);
        const ToolRun run = repo().tool(
            {QStringLiteral("review"), QStringLiteral("--summary"), QStringLiteral("/dev/stdout"), OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, read_file(summary));
        QCOMPARE(run.status, 0);
    }
#endif

    // No row needs its revisions or paths to exist: usage_errors commits nothing, and each problem
    // lies in the arguments themselves.
    void usage_errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("problem");
        QTest::newRow("no page") << QStringList() << QByteArray("no output given");
        QTest::newRow("an empty page name") << QStringList{OUT, QString()} << QByteArray("the output name is empty");
        // Each written once: the second would silently win over the first.
        QTest::newRow("two pages") << QStringList{OUT, QStringLiteral("other.html"), OUT, PAGE}
                                   << QByteArray("one page and one summary at the most");
        QTest::newRow("two summaries") << QStringList{QStringLiteral("--summary"),
                                                      QStringLiteral("a.md"),
                                                      QStringLiteral("--summary"),
                                                      QStringLiteral("b.md"),
                                                      OUT,
                                                      PAGE}
                                       << QByteArray("one page and one summary at the most");
        // 50 is one above the largest size accepted, and 0 in the next row one below the smallest,
        // so the two rows fix both ends of the range.
        QTest::newRow("cells too large") << QStringList{QStringLiteral("--cell-size"), QStringLiteral("50"), OUT, PAGE}
                                         << QByteArray("--cell-size must be a whole number from 1 to 49, not '50'");
        QTest::newRow("cells of nothing") << QStringList{QStringLiteral("--cell-size"), QStringLiteral("0"), OUT, PAGE}
                                          << QByteArray("--cell-size must be a whole number from 1 to 49, not '0'");
        // The message names the option without its dashes and without the value after the equals
        // sign.
        QTest::newRow("an unknown option")
            << QStringList{QStringLiteral("--output=x"), OUT, PAGE} << QByteArray("Unknown option 'output'.");
        QTest::newRow("three revisions") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                        OUT, PAGE}
                                         << QByteArray("at most two REVISIONS");
        QTest::newRow("a range, then a path without '--'")
            << QStringList{QStringLiteral("main..topic"), QStringLiteral("levels"), OUT, PAGE}
            << QByteArray("'main..topic' is a range, REVISIONS of its own: give it alone, and paths after '--'");
    }

    void usage_errors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, problem);
        const ToolRun run = repo().tool(QStringList{QStringLiteral("review")} << arguments);
        // Unlike the errors in error_paths, these have no "review: " after the program's name, and
        // the usage text follows, so standard error is more than one line.
        QVERIFY2(run.err.startsWith("razirava-levels: " + problem), run.err.constData());
        QVERIFY(run.err.contains("Usage: razirava-levels review "));
        QCOMPARE(run.status, 2);
        // Checks every output name used in the rows after each row, so a repeated option must not
        // leave even the first of its two files behind.
        for (const QString &written :
             {PAGE, QStringLiteral("other.html"), QStringLiteral("a.md"), QStringLiteral("b.md")})
            QVERIFY2(!QFileInfo::exists(repo().path(written)), qPrintable(written));
    }

    // A page that cannot be written to standard output is the one error line.
    void page_into_a_full_disk()
    {
        // Linux's /dev/full opens like a file but fails each write with ENOSPC, which stands in
        // for a full disk.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("this system has no /dev/full");
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), longer_level()));
        const ToolRun run =
            repo().tool({QStringLiteral("review"), OUT, QStringLiteral("-")}, {},
                        [](QProcess &process) { process.setStandardOutputFile(QStringLiteral("/dev/full")); });
        // Compared in full, since the reason is known here: qt_error_string turns ENOSPC into the
        // system's own text, so the test does not depend on its wording.
        QCOMPARE(run.err,
                 "razirava-levels: review: the page could not be written: " + qt_error_string(ENOSPC).toUtf8() + '\n');
        QCOMPARE(run.status, 2);
    }

    // Without its tile pictures review says where it looked and fails
    // before any page is written, as render does.
    void missing_pictures_are_named()
    {
#ifdef Q_OS_WIN
        QSKIP("a copy of the program on its own would lack the Qt libraries it needs to start");
#endif
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), longer_level()));
        // The program and its drawing module in a folder of their own.
        const QString alone = repo().home_path(QStringLiteral("alone"));
        const QString copy = alone + QLatin1Char('/') + QFileInfo(LEVELS_TOOL_PATH).fileName();
        const QString module = alone + QStringLiteral("/" RENDER_MODULE);
        // Makes the module's parent folder, and with it the folder alone, so this has to come
        // before both copies: QFile::copy creates no folders.
        QVERIFY(QDir().mkpath(QFileInfo(module).path()));
        QVERIFY(QFile::copy(LEVELS_TOOL_PATH, copy));
        QVERIFY(QFile::copy(QFileInfo(LEVELS_TOOL_PATH).dir().filePath(QStringLiteral(RENDER_MODULE)), module));
        // Started by the path of the copy but inside the repository, so PAGE would land where the
        // last check looks.
        const ToolRun run = run_program(copy, {QStringLiteral("review"), OUT, PAGE}, repo().top());
        QVERIFY2(run.err.startsWith("razirava-levels: review: tile pictures missing from"), run.err.constData());
        QCOMPARE(run.status, 2);
        QVERIFY(!QFileInfo::exists(repo().path(PAGE)));
    }

    // The page on standard output, and an empty change.
    void nothing_changed_to_standard_output()
    {
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        // Nothing was written after the commit, so a.txt is unchanged and the review has no level
        // to show. That is still a success, with a whole page and status 0.
        const ToolRun run = repo().tool({QStringLiteral("review"), OUT, QStringLiteral("-")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        // The page must be the first thing on standard output, with no message ahead of it.
        QVERIFY(run.out.startsWith("<!DOCTYPE html>"));
        QVERIFY(run.out.contains("No level changed."));
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestLevelsReviewOutputs)
#include "test_levels_review_outputs.moc"
#include "moc_git_test_case.cpp"
