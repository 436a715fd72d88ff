// The run through every candy to the door: small levels for each way a level
// can or cannot be finished, and a search of every (cell, candies collected)
// state on small random levels that the route must agree with.

#include "bear_moves.h"
#include "level_fixtures.h"
#include "level_route.h"
#include "level_text.h"

#include <QList>
#include <QPoint>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace ow;

Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

Grid _grid(const QStringList &rows)
{
    return decode_grid(QStringView(level_text(rows)));
}

CellType _at(const Grid &grid, int cell)
{
    return grid[cell_x(cell)][cell_y(cell)];
}

// Moves from one cell to every other, breadth-first; -1 where it cannot go.
std::vector<int> _distances(const Grid &grid, int from)
{
    std::vector<int> distance(CELL_COUNT, -1);
    std::vector<int> queue{from};
    distance[std::size_t(from)] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head)
        for (const int next : bear_moves(grid, queue[head]))
            if (distance[std::size_t(next)] < 0) {
                distance[std::size_t(next)] = distance[std::size_t(queue[head])] + 1;
                queue.push_back(next);
            }
    return distance;
}

// Whether some walk collects every candy and ends on a door, by trying every
// state (cell, set of candies collected) the bear can get into.
bool _finishable_by_search(const Grid &grid)
{
    std::vector<int> candies;
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        if (_at(grid, cell) == CellType::CANDY)
            candies.push_back(cell);
    const auto collect = [&](int cell, unsigned mask) {
        const auto found = std::find(candies.begin(), candies.end(), cell);
        return found == candies.end() ? mask : mask | 1U << (found - candies.begin());
    };
    const unsigned all = (1U << candies.size()) - 1;
    const int start = fill_start(grid);
    if (_at(grid, start) == CellType::SOLID_BRICK)
        return false;
    std::vector<bool> seen(std::size_t(CELL_COUNT) << candies.size());
    std::vector<std::pair<int, unsigned>> stack{{start, collect(start, 0)}};
    while (!stack.empty()) {
        const auto [cell, mask] = stack.back();
        stack.pop_back();
        if (mask == all && _at(grid, cell) == CellType::DOOR)
            return true;
        for (const int next : bear_moves(grid, cell)) {
            const unsigned now = collect(next, mask);
            const std::size_t state = (std::size_t(now) * CELL_COUNT) + std::size_t(next);
            if (!seen[state]) {
                seen[state] = true;
                stack.emplace_back(next, now);
            }
        }
    }
    return false;
}

// A random level of a few cells in a box of the grid, solid bricks round it:
// small enough to search every state, varied enough for traps of every kind.
Grid _random_level(QRandomGenerator &random)
{
    Grid grid = create_grid();
    for (Column &column : grid)
        column.fill(CellType::SOLID_BRICK);
    const int w = random.bounded(2, 8);
    const int h = random.bounded(2, 7);
    const int x0 = random.bounded(GRID_WIDTH - w + 1);
    const int y0 = random.bounded(GRID_HEIGHT - h + 1);
    static const CellType ground[] = {CellType::EMPTY,  CellType::EMPTY, CellType::EMPTY,      CellType::BRICK,
                                      CellType::LADDER, CellType::BAR,   CellType::SOLID_BRICK};
    for (int x = x0; x < x0 + w; ++x)
        for (int y = y0; y < y0 + h; ++y)
            grid[x][y] = ground[random.bounded(int(std::size(ground)))];
    const auto place = [&](CellType ct) { grid[x0 + random.bounded(w)][y0 + random.bounded(h)] = ct; };
    const int candies = random.bounded(5);
    for (int k = 0; k < candies; ++k)
        place(CellType::CANDY);
    // Now and then no bear (the start is the top-left corner) or no door,
    // or a second door.
    if (random.bounded(8) != 0)
        place(CellType::BEAR);
    if (random.bounded(8) != 0)
        place(CellType::DOOR);
    if (random.bounded(6) == 0)
        place(CellType::DOOR);
    if (random.bounded(10) == 0)
        grid[0][0] = random.bounded(2) ? CellType::CANDY : CellType::EMPTY;
    return grid;
}

QList<QPoint> _candy_order(const LevelRoute &route)
{
    QList<QPoint> order;
    for (const int step : route.candy_steps) {
        const int cell = route.cells[std::size_t(step)];
        order << QPoint(cell_x(cell), cell_y(cell));
    }
    return order;
}

// What every route must be, whatever the level: each step one move, the start
// first and a door last, each candy reached first where candy_steps says, in
// that order, and every leg between them as short as the level allows.
void _check_route(const Grid &grid, const LevelRoute &route)
{
    QCOMPARE(route.cells.front(), fill_start(grid));
    QCOMPARE(_at(grid, route.cells.back()), CellType::DOOR);
    for (std::size_t i = 1; i < route.cells.size(); ++i) {
        const BearMoves moves = bear_moves(grid, route.cells[i - 1]);
        QVERIFY2(std::find(moves.begin(), moves.end(), route.cells[i]) != moves.end(),
                 qPrintable(QStringLiteral("step %1 is no move").arg(i)));
    }
    std::vector<int> first_steps;
    std::vector<bool> collected(CELL_COUNT);
    for (std::size_t i = 0; i < route.cells.size(); ++i) {
        const int cell = route.cells[i];
        if (_at(grid, cell) == CellType::CANDY && !collected[std::size_t(cell)]) {
            collected[std::size_t(cell)] = true;
            first_steps.push_back(int(i));
        }
    }
    QCOMPARE(route.candy_steps, first_steps);
    QCOMPARE(int(first_steps.size()), count_cells(grid, CellType::CANDY));

    std::vector<int> ends{0};
    ends.insert(ends.end(), first_steps.begin(), first_steps.end());
    ends.push_back(route.moves());
    for (std::size_t leg = 1; leg < ends.size(); ++leg) {
        const std::vector<int> distance = _distances(grid, route.cells[std::size_t(ends[leg - 1])]);
        int shortest = distance[std::size_t(route.cells[std::size_t(ends[leg])])];
        if (leg == ends.size() - 1) // to whichever door is nearest
            for (int cell = 0; cell < CELL_COUNT; ++cell)
                if (_at(grid, cell) == CellType::DOOR && distance[std::size_t(cell)] >= 0)
                    shortest = std::min(shortest, distance[std::size_t(cell)]);
        QCOMPARE(ends[leg] - ends[leg - 1], shortest);
    }
}

} // namespace

class TestLevelRoute : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void levels_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("finishable");
        QTest::addColumn<QList<QPoint>>("candies"); // in the order collected
        QTest::addColumn<int>("moves");

        // The bear on a platform on row 9 between a pit at x = 3 and one at
        // x = 24: what goes down a pit comes up only by a ladder.
        const QStringList nine_rows{{}, {}, {}, {}, {}, {}, {}, {}, {}};
        const QString door_below = QStringLiteral("                    D");
        QTest::newRow("two pits, no ladder") << nine_rows
                + QStringList{QStringLiteral("            P"),
                              QStringLiteral("### #################### ###"),
                              QStringLiteral("  #G#                  #G#"),
                              {},
                              {},
                              {},
                              {},
                              {},
                              {},
                              door_below} << false
                                             << QList<QPoint>{} << -1;
        QTest::newRow("a ladder out of one pit") << nine_rows
                + QStringList{QStringLiteral("            P"),
                              QStringLiteral("### |################### ###"),
                              QStringLiteral("  #G|#                 #G#"),
                              QStringLiteral("   ##"),
                              {},
                              {},
                              {},
                              {},
                              {},
                              door_below} << true << QList<QPoint>{{3, 11}, {24, 11}}
                                                 << -1;
        QTest::newRow("door up on the platform after a pit") << nine_rows
                + QStringList{QStringLiteral(" P   D"), QStringLiteral("### ########################"),
                              QStringLiteral("  #G#")} << false
                                                             << QList<QPoint>{} << -1;
        QTest::newRow("door down in the pit after the candy") << nine_rows
                + QStringList{QStringLiteral("GP"), QStringLiteral("### ########################"),
                              QStringLiteral("  #D#")} << true << QList<QPoint>{{0, 9}}
                                                              << 6;
        // Hanging on the bars, the bear crosses both pits.
        QTest::newRow("bars over closed pits")
            << nine_rows + QStringList{QStringLiteral("P--G--D"), QStringLiteral("#  #  ######################")}
            << true << QList<QPoint>{{3, 9}} << 6;
        QTest::newRow("a chain of drops")
            << QStringList{QStringLiteral("PG"), QStringLiteral("##G"), QStringLiteral("###G"), QStringLiteral("####D"),
                           QStringLiteral("#####")}
            << true << QList<QPoint>{{1, 0}, {2, 1}, {3, 2}} << 7;
        QTest::newRow("a chain of drops taken the wrong way round")
            << QStringList{QStringLiteral("DG"), QStringLiteral("##G"), QStringLiteral("###G"), QStringLiteral("####P"),
                           QStringLiteral("#####")}
            << false << QList<QPoint>{} << -1;
        QTest::newRow("the bear shut in")
            << QStringList{{}, {}, {}, {}, QStringLiteral(" ###"), QStringLiteral(" #P#  G  D"), QStringLiteral(" ###")}
            << false << QList<QPoint>{} << -1;
        QTest::newRow("no candy: straight to the door")
            << nine_rows + nine_rows + QStringList{QStringLiteral("  D    P")} << true << QList<QPoint>{} << 5;
        QTest::newRow("no door") << nine_rows + nine_rows + QStringList{QStringLiteral("  G    P")} << false
                                 << QList<QPoint>{} << -1;
        // The candy that reaches the other comes first, though it is farther:
        // the near one lies over a hole.
        QTest::newRow("the far candy first, then down to the near one") << nine_rows
                + QStringList{QStringLiteral("G        P"),
                              QStringLiteral("#########|##################"),
                              QStringLiteral("       G |"),
                              QStringLiteral("####### ##########"),
                              {},
                              {},
                              {},
                              {},
                              {},
                              QStringLiteral("             D")} << true << QList<QPoint>{{0, 9}, {7, 11}}
                                                                        << 35;
    }
    void levels()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, finishable);
        QFETCH(QList<QPoint>, candies);
        QFETCH(int, moves);
        const Grid grid = _grid(rows);
        const LevelRoute route = level_route(grid);
        QCOMPARE(route.found(), finishable);
        QCOMPARE(_finishable_by_search(grid), finishable);
        if (!finishable) {
            QVERIFY(route.candy_steps.empty());
            return;
        }
        QCOMPARE(_candy_order(route), candies);
        if (moves >= 0)
            QCOMPARE(route.moves(), moves);
        _check_route(grid, route);
    }

    // Whatever the level, the route exists exactly when some walk finishes it.
    void agrees_with_a_search_of_every_state()
    {
        QRandomGenerator random(20270101);
        int finishable = 0;
        for (int round = 0; round < 3000; ++round) {
            const Grid grid = _random_level(random);
            const LevelRoute route = level_route(grid);
            const bool expected = _finishable_by_search(grid);
            if (route.found() != expected)
                QFAIL(qPrintable(QStringLiteral("round %1: route %2, search %3\n%4")
                                     .arg(round)
                                     .arg(route.found())
                                     .arg(expected)
                                     .arg(QString::fromUtf8(encode_grid(grid)))));
            if (route.found()) {
                ++finishable;
                _check_route(grid, route);
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(
                        QStringLiteral("round %1\n%2").arg(round).arg(QString::fromUtf8(encode_grid(grid)))));
            }
        }
        // The levels must exercise both answers to prove anything.
        QVERIFY(finishable > 300);
        QVERIFY(finishable < 2700);
    }

    void shortest_way_between_two_cells()
    {
        const Grid grid = _grid({{},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 QStringLiteral("  |"),
                                 QStringLiteral("P |  #")});
        const std::vector<int> way = shortest_way(grid, cell_index(0, 18), cell_index(2, 17));
        QCOMPARE(way, (std::vector<int>{cell_index(0, 18), cell_index(1, 18), cell_index(2, 18), cell_index(2, 17)}));
        QVERIFY(shortest_way(grid, cell_index(0, 18), cell_index(5, 18)).empty());
    }
};

QTEST_GUILESS_MAIN(TestLevelRoute)
#include "test_level_route.moc"
