// What razirava-levels review's page says about a change besides its
// pictures, read back as a reviewer reads it: the number of cells changed,
// the headings a reader finds the parts of the page by, the files a change
// leaves outside the level patterns (on the page and in the summary), and
// a file under the patterns that is binary on one side only; and the
// largest cell size it takes.

#include "git_test_case.h"
#include "review_page_reading.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace review_reading;

namespace {

const QString OUT = QStringLiteral("-o");
const QString PAGE = QStringLiteral("review.html");

// `level` with the character at column `x` of row `y` replaced by `c`.
QByteArray _with_cell(QByteArray level, int x, int y, char c)
{
    level[y * 29 + x] = c;
    return level;
}

// Every match of the pattern's first group on the page.
QStringList _all(const QByteArray &html, const QString &pattern)
{
    QStringList found;
    for (const QRegularExpressionMatch &match : QRegularExpression(pattern).globalMatch(QString::fromUtf8(html)))
        found << unescaped(match.captured(1));
    return found;
}

} // namespace

class TestLevelsReviewWords : public GitTestCase
{
    Q_OBJECT

    QByteArray _page() const { return read_file(repo().path(PAGE)); }

private slots:
    // The count under a level's name is the number of cells the after
    // picture frames, wherever on the board they are.
    void cells_changed_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("said");
        const QByteArray level = finishable_level();
        QTest::newRow("one in the top row") << _with_cell(level, 20, 0, '*') << QStringLiteral("1 cell changed");
        QTest::newRow("one in the bottom row") << _with_cell(level, 20, 18, '*') << QStringLiteral("1 cell changed");
        QTest::newRow("the top row's last") << _with_cell(level, 27, 0, '*') << QStringLiteral("1 cell changed");
        QTest::newRow("top, bottom and side")
            << _with_cell(_with_cell(_with_cell(level, 12, 0, '*'), 5, 18, '*'), 27, 9, '*')
            << QStringLiteral("3 cells changed");
    }

    void cells_changed()
    {
        QFETCH(QByteArray, after);
        QFETCH(QString, said);
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), after));
        const ToolRun run = repo().tool({QStringLiteral("review"), OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QByteArray html = _page();
        QCOMPARE(_all(html, QStringLiteral("<p>(\\d+ cells? changed)</p>")), QStringList{said});
        const QList<PageLevel> levels = page_levels(html);
        QCOMPARE(levels.size(), 1);
        const PagePicture *framed = levels.front().picture(QStringLiteral("After"));
        QVERIFY(framed);
        QCOMPARE(framed->caption, QStringLiteral("After, %1 framed").arg(said));
    }

    // The cell sizes review takes reach 49, whose pictures at twice the
    // size are render's largest.
    void largest_cell_size()
    {
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().commit(QStringLiteral("a.txt"), finishable_level(), QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), longer_level()));
        const ToolRun run =
            repo().tool({QStringLiteral("review"), QStringLiteral("--cell-size"), QStringLiteral("49"), OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QList<PageLevel> levels = page_levels(_page());
        QCOMPARE(levels.size(), 1);
        QVERIFY(!levels.front().pictures.isEmpty());
        for (const PagePicture &picture : levels.front().pictures) {
            QCOMPARE(picture.shown, QSize(28 * 49, 19 * 49));
            QCOMPARE(picture.image.size(), picture.shown * 2);
        }
    }

    // The page's headings in order, as a reader (or a screen reader) goes
    // from part to part: the title, the summary, each level, then the
    // other files under the patterns, each by its name.
    void headings()
    {
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("a.txt"), finishable_level()));
        QVERIFY(repo().write(QStringLiteral("b.txt"), two_candy_level()));
        QVERIFY(repo().write(QStringLiteral("README.txt"), "Levels by the team.\n"));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), longer_level()));
        QVERIFY(repo().write(QStringLiteral("b.txt"), finishable_level()));
        QVERIFY(repo().write(QStringLiteral("README.txt"), "Levels by the whole team.\n"));
        const ToolRun run = repo().tool({QStringLiteral("review"), OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(
            _all(_page(), QStringLiteral("<(h\\d>[^<]*)</h\\d>")),
            (QStringList{QStringLiteral("h1>Level review"), QStringLiteral("h2>Summary"), QStringLiteral("h2>a.txt"),
                         QStringLiteral("h2>b.txt"), QStringLiteral("h2>Other files under the level patterns"),
                         QStringLiteral("h3>README.txt")}));
    }

    // Changed files outside the level patterns are counted, on the page
    // and in the summary, so that a page with no level tells why; with
    // none, neither says a word about them.
    void files_outside_the_patterns_data()
    {
        QTest::addColumn<QStringList>("outside");
        QTest::addColumn<QString>("said"); // empty: nothing said
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{QStringLiteral("notes.md")}
                             << QStringLiteral("1 changed file is outside the level patterns");
        QTest::newRow("two") << QStringList{QStringLiteral("notes.md"), QStringLiteral("art/map.png")}
                             << QStringLiteral("2 changed files are outside the level patterns");
    }

    void files_outside_the_patterns()
    {
        QFETCH(QStringList, outside);
        QFETCH(QString, said);
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("a.txt"), finishable_level()));
        for (const QString &name : outside)
            QVERIFY(repo().write(name, "draft\n"));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("a.txt"), longer_level()));
        for (const QString &name : outside)
            QVERIFY(repo().write(name, "final\n"));
        const QString summary = repo().home_path(QStringLiteral("summary.md"));
        const ToolRun run = repo().tool({QStringLiteral("review"), QStringLiteral("--summary"), summary, OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QByteArray html = _page();
        const QByteArray markdown = read_file(summary);
        QVERIFY(QFile::remove(summary));
        const QStringList on_page = _all(html,
                                         QStringLiteral("<p class=\"muted\">(\\d+ changed files? \\w+ outside "
                                                        "the level patterns) "));
        const QStringList in_summary =
            _all(markdown, QStringLiteral("(?:^|\\n)(\\d+ changed files? \\w+ outside the level patterns) "));
        QCOMPARE(on_page, said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(in_summary, said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(markdown.contains("outside"), !said.isEmpty());
    }

    // A file under the patterns that holds a NUL on either side is binary:
    // listed by name and status, its bytes shown on neither side.
    void binary_on_one_side_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: the file is added
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("status");
        const QByteArray binary("\x89PNG\0\0\0\rIHDR<b>", 16);
        const QByteArray text("Levels by the team.\n");
        QTest::newRow("added") << QByteArray() << binary << QStringLiteral("added");
        QTest::newRow("text that becomes binary") << text << binary << QStringLiteral("modified");
        QTest::newRow("binary that becomes text") << binary << text << QStringLiteral("modified");
    }

    void binary_on_one_side()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, status);
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), level_attributes()));
        QVERIFY(repo().write(QStringLiteral("a.txt"), finishable_level()));
        if (!before.isNull())
            QVERIFY(repo().write(QStringLiteral("data.txt"), before));
        QVERIFY(repo().commit_all(QStringLiteral("one")));
        QVERIFY(repo().write(QStringLiteral("data.txt"), after));
        QVERIFY(repo().git({QStringLiteral("add"), QStringLiteral("data.txt")}).status == 0);
        const ToolRun run = repo().tool({QStringLiteral("review"), OUT, PAGE});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QByteArray html = _page();
        QVERIFY2(html.contains("<h3>data.txt</h3>\n<p>" + status.toUtf8() + "</p>\n<p>A binary file.</p>\n"),
                 html.mid(html.indexOf("<h3>")).constData());
        QVERIFY(!html.contains("IHDR"));
        QVERIFY(!html.contains("Levels by the team"));
    }
};

QTEST_GUILESS_MAIN(TestLevelsReviewWords)
#include "test_levels_review_words.moc"
#include "moc_git_test_case.cpp"
