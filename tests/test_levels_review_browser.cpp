// The page review writes, opened in a real browser, headless Chromium: every
// picture decodes at twice the size it is shown at and shows sharp at a
// device pixel ratio of 2, in the light and the dark scheme; a file name or a
// level text that holds markup and script runs nothing and adds no element;
// and the page asks for nothing outside itself. Chromium reads the page
// through a small page of the test's own that holds it in a frame and writes
// what it finds into its own text (--dump-dom), for the review page allows
// no script.

#include "git_test_case.h"
#include "review_page_reading.h"

#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace review_reading;

namespace {

const QString OUT = QStringLiteral("-o");

// What the frame's page is made to try: change the document, ask the network.
const char *const HOSTILE_NAME = "<svg onload=document.title='ran'><img src=http:x onerror=document.title='ran'>.txt";
const QByteArray HOSTILE_TEXT =
    "<script>document.title='ran'</script><img src=x onerror=\"document.title='ran'\">"
    "<link rel=stylesheet href=http://127.0.0.1:9/s.css>\n";

// Reports, one line each and every value percent-encoded: each picture, each
// resource the page asked for, each element with its attributes, the title.
const char *const PROBE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<iframe id="page" src="PAGE" width="1200" height="900"></iframe>
<pre id="report"></pre>
<script>
window.addEventListener('load', () => {
  const frame = document.getElementById('page');
  const doc = frame.contentDocument;
  const e = encodeURIComponent;
  const lines = ['title ' + e(doc.title)];
  for (const img of doc.images)
    lines.push(['picture', img.complete, img.naturalWidth, img.naturalHeight, img.width, img.height].join(' '));
  for (const entry of frame.contentWindow.performance.getEntriesByType('resource'))
    lines.push('resource ' + e(entry.name));
  for (const element of doc.querySelectorAll('*'))
    lines.push('element ' + e(element.localName) + ' '
               + Array.from(element.attributes, a => e(a.name) + '=' + e(a.value)).join(' '));
  for (const h2 of doc.querySelectorAll('h2'))
    lines.push('heading ' + e(h2.textContent));
  document.getElementById('report').textContent = lines.join('\n') + '\nend\n';
});
</script></body></html>
)";

QString _chromium()
{
    for (const char *name : {"chromium", "chromium-browser"})
        if (const QString found = QStandardPaths::findExecutable(QLatin1String(name)); !found.isEmpty())
            return found;
    return {};
}

// The first place where `picture` lies in `shot` pixel for pixel, or (-1, -1).
QPoint _find(const QImage &shot, const QImage &picture)
{
    const QImage s = shot.convertToFormat(QImage::Format_RGB32);
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    const int row_bytes = p.width() * 4;
    for (int y = 0; y + p.height() <= s.height(); ++y)
        for (int x = 0; x + p.width() <= s.width(); ++x) {
            if (memcmp(s.constScanLine(y) + x * 4, p.constScanLine(0), std::size_t(row_bytes)) != 0)
                continue;
            int row = 1;
            while (row < p.height()
                   && memcmp(s.constScanLine(y + row) + x * 4, p.constScanLine(row), std::size_t(row_bytes)) == 0)
                ++row;
            if (row == p.height())
                return {x, y};
        }
    return {-1, -1};
}

} // namespace

class TestLevelsReviewBrowser : public GitTestCase
{
    Q_OBJECT

    QString _browser;

    // Chromium alone, in a profile and temporary folder of the test's home
    // (removed with it), with no name resolved, so that nothing it or the page
    // might ask for leaves the machine.
    ToolRun _open(const QStringList &arguments) const
    {
        const QString profile = repo().home_path(QStringLiteral("profile"));
        const QString temporary = repo().home_path(QStringLiteral("tmp"));
        if (!QDir().mkpath(profile) || !QDir().mkpath(temporary))
            return {};
        QStringList all{QStringLiteral("--headless"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"),
                        QStringLiteral("--user-data-dir=") + profile,
                        QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND")};
#ifdef Q_OS_UNIX
        // Its sandbox refuses to start as root.
        if (geteuid() == 0)
            all << QStringLiteral("--no-sandbox");
#endif
        return run_program(_browser, all + arguments, repo().home(), [&](QProcess &process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("TMPDIR"), temporary);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), repo().home_path(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_CACHE_HOME"), repo().home_path(QStringLiteral("cache")));
            process.setProcessEnvironment(env);
        });
    }

    // A change of four levels, one of them under a hostile name and one
    // whose new version holds hostile text, and a README with it too.
    QString _review(int cell_size) const
    {
        const QString page = repo().home_path(QStringLiteral("review.html"));
        if (!repo().write(QStringLiteral(".gitattributes"), level_attributes())
            || !repo().write(QStringLiteral("kept.txt"), finishable_level())
            || !repo().write(QStringLiteral("noted.txt"), two_candy_level())
            || !repo().write(QStringLiteral("README.txt"), "Levels.\n") || !repo().commit_all(QStringLiteral("one"))
            || !repo().write(QStringLiteral("kept.txt"), longer_level())
            || !repo().write(QStringLiteral("noted.txt"), two_candy_level() + HOSTILE_TEXT)
            || !repo().write(QStringLiteral("README.txt"), "Levels.\n" + HOSTILE_TEXT)
            || !repo().write(QString::fromUtf8(HOSTILE_NAME), broken_level())
            || !repo().commit_all(QStringLiteral("two")))
            return {};
        const ToolRun run = repo().tool({QStringLiteral("review"), QStringLiteral("--cell-size"),
                                         QString::number(cell_size), QStringLiteral("HEAD~..HEAD"), OUT, page});
        return run.status == 1 ? page : QString();
    }

private slots:
    // What the page shows, as Chromium reads it, for every picture and every
    // element; and the requests it made.
    void chromium_reads_the_page_alone()
    {
        if ((_browser = _chromium()).isEmpty())
            QSKIP("chromium is not installed (scripts/install-deps.sh installs it)");
        const QString page = _review(7);
        QVERIFY(!page.isEmpty());
        const QString probe = repo().home_path(QStringLiteral("probe.html"));
        QVERIFY(write_file(probe, QByteArray(PROBE).replace("PAGE", "review.html")));
        const ToolRun run = _open({QStringLiteral("--allow-file-access-from-files"), QStringLiteral("--dump-dom"),
                                   QUrl::fromLocalFile(probe).toString()});
        QCOMPARE(run.status, 0);
        const qsizetype start = run.out.indexOf("<pre id=\"report\">");
        const qsizetype end = run.out.indexOf("\nend\n", start);
        QVERIFY2(start >= 0 && end > start, run.out.constData());
        const QList<QByteArray> report = run.out.mid(start + 17, end - start - 17).split('\n');

        const QByteArray html = read_file(page);
        const int figures = int(html.count("<figure>"));
        QVERIFY(figures >= 8);
        int pictures = 0;
        QStringList headings;
        static const QStringList PAGE_TAGS{
            QStringLiteral("html"),   QStringLiteral("head"),  QStringLiteral("meta"),       QStringLiteral("title"),
            QStringLiteral("style"),  QStringLiteral("body"),  QStringLiteral("h1"),         QStringLiteral("h2"),
            QStringLiteral("h3"),     QStringLiteral("p"),     QStringLiteral("section"),    QStringLiteral("table"),
            QStringLiteral("thead"),  QStringLiteral("tbody"), QStringLiteral("tr"),         QStringLiteral("th"),
            QStringLiteral("td"),     QStringLiteral("a"),     QStringLiteral("span"),       QStringLiteral("div"),
            QStringLiteral("figure"), QStringLiteral("img"),   QStringLiteral("figcaption"), QStringLiteral("ul"),
            QStringLiteral("li"),     QStringLiteral("pre")};
        for (const QByteArray &line : report) {
            const QList<QByteArray> fields = line.split(' ');
            const QString kind = QString::fromLatin1(fields.front());
            const auto field = [&](int i) { return QUrl::fromPercentEncoding(fields.value(i)); };
            if (kind == QStringLiteral("title")) {
                // No script ran, the page's own or a name's.
                QCOMPARE(field(1), QStringLiteral("Level review: HEAD~..HEAD"));
            } else if (kind == QStringLiteral("picture")) {
                // Decoded, at twice the size it is shown at.
                QCOMPARE(fields.value(1), QByteArray("true"));
                QCOMPARE(fields.value(2).toInt(), 2 * fields.value(4).toInt());
                QCOMPARE(fields.value(3).toInt(), 2 * fields.value(5).toInt());
                QCOMPARE(fields.value(4).toInt(), 28 * 7);
                QCOMPARE(fields.value(5).toInt(), 19 * 7);
                ++pictures;
            } else if (kind == QStringLiteral("resource")) {
                QFAIL(qPrintable(QStringLiteral("the page asked for ") + field(1)));
            } else if (kind == QStringLiteral("element")) {
                QVERIFY2(PAGE_TAGS.contains(field(1)), qPrintable(QString::fromUtf8(line)));
                for (int i = 2; i < fields.size(); ++i) {
                    const QList<QByteArray> attribute = fields[i].split('=');
                    const QString name = QUrl::fromPercentEncoding(attribute.front());
                    const QString value = QUrl::fromPercentEncoding(attribute.value(1));
                    QVERIFY2(!name.startsWith(QStringLiteral("on")), qPrintable(name));
                    if (name == QStringLiteral("src"))
                        QVERIFY(value.startsWith(QStringLiteral("data:image/png;base64,")));
                    if (name == QStringLiteral("href"))
                        QVERIFY2(value.startsWith(QStringLiteral("#level-")), qPrintable(value));
                }
            } else if (kind == QStringLiteral("heading")) {
                headings << field(1);
            }
        }
        QCOMPARE(pictures, figures);
        // The hostile name is the text of its heading, nothing more.
        QVERIFY2(headings.contains(QString::fromUtf8(HOSTILE_NAME)), qPrintable(headings.join(QLatin1Char('|'))));
        QVERIFY(headings.contains(QStringLiteral("noted.txt")));

        // The page opened on its own: the document as parsed holds no element a
        // name or text brought, and its title is its own.
        const ToolRun dumped = _open({QStringLiteral("--dump-dom"), QUrl::fromLocalFile(page).toString()});
        QCOMPARE(dumped.status, 0);
        QVERIFY(dumped.out.contains("<title>Level review: HEAD~..HEAD</title>"));
        QVERIFY(!dumped.out.contains("<script"));
        QVERIFY(!dumped.out.contains("<svg"));
        QVERIFY(!dumped.out.contains("<link"));
        QCOMPARE(dumped.out.count("<img "), qsizetype(figures));
    }

    // Printed, every picture is on paper: each distinct picture of the page
    // is an image of the PDF Chromium prints.
    void chromium_prints_every_picture()
    {
        if ((_browser = _chromium()).isEmpty())
            QSKIP("chromium is not installed (scripts/install-deps.sh installs it)");
        const QString page = _review(7);
        QVERIFY(!page.isEmpty());
        const QString pdf = repo().home_path(QStringLiteral("review.pdf"));
        const ToolRun run = _open({QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + pdf,
                                   QUrl::fromLocalFile(page).toString()});
        QCOMPARE(run.status, 0);
        const QByteArray printed = read_file(pdf);
        QVERIFY(printed.startsWith("%PDF-"));
        QSet<QByteArray> pictures;
        for (const PageLevel &level : page_levels(read_file(page)))
            for (const PagePicture &picture : level.pictures)
                pictures.insert(
                    QByteArray(reinterpret_cast<const char *>(picture.image.constBits()), picture.image.sizeInBytes()));
        QVERIFY(pictures.size() >= 6);
        QCOMPARE(printed.count("/Subtype /Image"), qsizetype(pictures.size()));
    }

    // At a device pixel ratio of 2 each picture is shown pixel for pixel as
    // drawn, and the page follows the colour scheme.
    void chromium_shows_pictures_sharp_data()
    {
        QTest::addColumn<QStringList>("scheme");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<int>("scale"); // device pixels per CSS pixel
        QTest::newRow("light") << QStringList() << qRgb(0xff, 0xff, 0xff) << 2;
        QTest::newRow("dark") << QStringList{QStringLiteral("--force-dark-mode")} << qRgb(0x16, 0x18, 0x1a) << 2;
        // Zoomed past the pictures' own pixels, each grows into a square, never smoothed.
        QTest::newRow("zoomed in") << QStringList() << qRgb(0xff, 0xff, 0xff) << 4;
    }

    void chromium_shows_pictures_sharp()
    {
        QFETCH(QStringList, scheme);
        QFETCH(QRgb, background);
        QFETCH(int, scale);
        if ((_browser = _chromium()).isEmpty())
            QSKIP("chromium is not installed (scripts/install-deps.sh installs it)");
        const QString page = _review(7);
        QVERIFY(!page.isEmpty());
        const QString shot = repo().home_path(QStringLiteral("shot.png"));
        const ToolRun run =
            _open(scheme
                  + QStringList{QStringLiteral("--force-device-scale-factor=%1").arg(scale),
                                QStringLiteral("--window-size=900,1400"), QStringLiteral("--hide-scrollbars"),
                                QStringLiteral("--screenshot=") + shot, QUrl::fromLocalFile(page).toString()});
        QCOMPARE(run.status, 0);
        const QImage screen(shot);
        QVERIFY(!screen.isNull());
        QCOMPARE(screen.pixel(4, 4), background);
        // The first level's pictures are on the first screen.
        const QList<PageLevel> levels = page_levels(read_file(page));
        QVERIFY(!levels.isEmpty());
        for (const PagePicture &picture : levels.front().pictures) {
            const QImage shown =
                picture.image.scaled(picture.shown * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            QVERIFY2(_find(screen, shown) != QPoint(-1, -1), qPrintable(picture.caption));
        }
    }
};

QTEST_GUILESS_MAIN(TestLevelsReviewBrowser)
#include "test_levels_review_browser.moc"
#include "moc_git_test_case.cpp"
