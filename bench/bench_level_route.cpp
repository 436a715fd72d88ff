// What the route costs beside what check already pays for a level: the
// whole check of a level's text, the reachability fill alone, the route
// alone, and the check with the route after it (what `route` does), on a
// level that can be finished and one that cannot.

#include "level_checks.h"
#include "level_route.h"
#include "level_text.h"
#include "level_verifier.h"

#include <QString>
#include <QTest>

using namespace ow;

namespace {

// Floors on every fourth row, ladders between them and candy on each: a run
// that climbs and drops through the whole level.
QString _finishable()
{
    QStringList rows(GRID_HEIGHT, QString(GRID_WIDTH, QLatin1Char(' ')));
    for (int y = 4; y < GRID_HEIGHT; y += 4)
        rows[y] = QString(GRID_WIDTH, QLatin1Char('*'));
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        rows[y][y % 8 < 4 ? 3 : 24] = QLatin1Char('|');
        rows[y][GRID_WIDTH - 1 - y % 5] = y % 4 == 3 ? QLatin1Char('G') : rows[y][GRID_WIDTH - 1 - y % 5];
    }
    rows[3][10] = QLatin1Char('P');
    rows[18][12] = QLatin1Char('D');
    return rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The bear between two pits with a candy in each: reachable, not both.
QString _trapped()
{
    QStringList rows(GRID_HEIGHT, QString(GRID_WIDTH, QLatin1Char(' ')));
    rows[9][12] = QLatin1Char('P');
    rows[10] = QStringLiteral("### #################### ###");
    rows[11] = QStringLiteral("  #G#                  #G# ");
    rows[18][20] = QLatin1Char('D');
    return rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

class BenchLevelRoute : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The figures mean what they say only if the levels are what they claim.
        QVERIFY(check_level_text(QStringView(_finishable())).empty());
        QVERIFY(level_route(decode_grid(QStringView(_finishable()))).found());
        QVERIFY(!level_route(decode_grid(QStringView(_trapped()))).found());
    }
    void costs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("what");
        for (const auto &[name, text] : {std::pair{"finishable", _finishable()}, std::pair{"trapped", _trapped()}}) {
            QTest::addRow("%s: check", name) << text << 0;
            QTest::addRow("%s: reachability fill", name) << text << 1;
            QTest::addRow("%s: route", name) << text << 2;
            QTest::addRow("%s: check and route", name) << text << 3;
        }
    }
    void costs()
    {
        QFETCH(QString, text);
        QFETCH(int, what);
        const Grid grid = decode_grid(QStringView(text));
        std::size_t sink = 0;
        QBENCHMARK {
            switch (what) {
            case 0:
                sink += check_level_text(QStringView(text)).size();
                break;
            case 1:
                sink += candy_reach(grid).unreachable.size();
                break;
            case 2:
                sink += level_route(grid).cells.size();
                break;
            default:
                sink += check_level_text(QStringView(text)).size();
                sink += level_route(decode_grid(QStringView(text))).cells.size();
                break;
            }
        }
        // Printed, so that no call is optimised away.
        qDebug("%zu", sink);
    }
};

QTEST_GUILESS_MAIN(BenchLevelRoute)
#include "bench_level_route.moc"
