// Can the level be finished: the rules unreachable-door, candy-trap and
// door-after-candy on small levels of pits, ladders, bars and drops; the
// same answers as an exhaustive search of (cell, candies collected) over
// random levels; and a merge that breaks them while neither side did.

#include "bear_moves.h"
#include "level_checks.h"
#include "level_finishing.h"
#include "level_merge.h"
#include "level_text.h"
#include "level_verifier.h"

#include "finding_cells.h"
#include "level_fixtures.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

using namespace ow;

namespace {

// The two pits at columns 5 and 10 below the ground, three cells deep.
const QString PITS = QStringLiteral("##### #### ");

// "RULE (x, y)", and " after (a, b)" for the other cell the message names.
QString _describe(const LevelFinding &finding)
{
    QString text = QLatin1String(rule_name(finding.rule));
    if (finding.has_cell())
        text += QStringLiteral(" (%1, %2)").arg(finding.x).arg(finding.y);
    static const QRegularExpression cell(QStringLiteral("\\(\\d+, \\d+\\)"));
    QStringList named;
    for (const QRegularExpressionMatch &match : cell.globalMatch(finding.message))
        named << match.captured();
    if (named.size() > 1)
        text += QStringLiteral(" after ") + named.mid(1).join(QStringLiteral(", "));
    return text;
}

Grid _grid(const QString &text)
{
    return decode_grid(text);
}

bool _solid(const Grid &grid, int cell)
{
    return grid[cell_x(cell)][cell_y(cell)] == CellType::SOLID_BRICK;
}

// Where the bear can get to from `from`, by a search of its own.
std::vector<bool> _reach(const Grid &grid, int from)
{
    std::vector<bool> seen(CELL_COUNT, false);
    if (_solid(grid, from))
        return seen;
    std::deque<int> queue{from};
    seen[from] = true;
    while (!queue.empty()) {
        const int cell = queue.front();
        queue.pop_front();
        for (const int next : bear_moves(grid, cell))
            if (!seen[next]) {
                seen[next] = true;
                queue.push_back(next);
            }
    }
    return seen;
}

// Every state (cell, candies collected so far) one run from the start can
// be in: what "one run through every candy, then to the door" means, asked
// with no cleverness at all.
struct RunSearch {
    std::vector<int> candies;
    // seen[mask * CELL_COUNT + cell]
    std::vector<bool> seen;
    int full = 0;

    bool at(int cell, int mask) const { return seen[std::size_t(mask) * CELL_COUNT + cell]; }
};

RunSearch _search_runs(const Grid &grid)
{
    RunSearch search;
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        if (grid[cell_x(cell)][cell_y(cell)] == CellType::CANDY)
            search.candies.push_back(cell);
    search.full = (1 << search.candies.size()) - 1;
    search.seen.assign(std::size_t(search.full + 1) * CELL_COUNT, false);
    const auto collected = [&](int cell, int mask) {
        const auto found = std::find(search.candies.begin(), search.candies.end(), cell);
        return found == search.candies.end() ? mask : mask | (1 << (found - search.candies.begin()));
    };
    const int start = fill_start(grid);
    if (_solid(grid, start))
        return search;
    std::deque<std::pair<int, int>> queue{{start, collected(start, 0)}};
    search.seen[std::size_t(queue.front().second) * CELL_COUNT + start] = true;
    while (!queue.empty()) {
        const auto [cell, mask] = queue.front();
        queue.pop_front();
        for (const int next : bear_moves(grid, cell)) {
            const int now = collected(next, mask);
            const std::size_t state = std::size_t(now) * CELL_COUNT + next;
            if (!search.seen[state]) {
                search.seen[state] = true;
                queue.push_back({next, now});
            }
        }
    }
    return search;
}

// A random level of a few kinds of cell, with bears, candies and doors
// dropped in. How much of it is solid brick, ladder or open air differs from
// level to level, to make pits, shafts and ledges of every sort.
Grid _random_grid(QRandomGenerator &random)
{
    const CellType kinds[] = {CellType::EMPTY,  CellType::BRICK, CellType::SOLID_BRICK,
                              CellType::LADDER, CellType::BAR,   CellType::CRATE};
    std::array<int, std::size(kinds)> weights{};
    for (int &weight : weights)
        weight = random.bounded(6);
    weights[0] += 4;
    int total = 0;
    for (const int weight : weights)
        total += weight;
    Grid grid = create_grid();
    for (Column &column : grid)
        for (CellType &ct : column) {
            int pick = random.bounded(total);
            std::size_t kind = 0;
            while (pick >= weights[kind])
                pick -= weights[kind++];
            ct = kinds[kind];
        }
    const auto place = [&](CellType type, int most) {
        const int n = random.bounded(most + 1);
        for (int k = 0; k < n; ++k)
            grid[random.bounded(GRID_WIDTH)][random.bounded(GRID_HEIGHT)] = type;
    };
    place(CellType::BEAR, 2);
    place(CellType::DOOR, 2);
    place(CellType::CANDY, 5);
    return grid;
}

} // namespace

class TestLevelFinishing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each level's findings of every rule, in the order check reports them.
    void rules_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("expected");

        // The bear between the pits, the door beside it on the ground.
        const QString ground = QStringLiteral("       DP");
        QTest::newRow("two pits") << rock_level_text({ground, PITS, PITS, QStringLiteral("#####G####G")})
                                  << QStringList{QStringLiteral("candy-trap (10, 3) after (5, 3)")};
        QTest::newRow("two pits, no door")
            << rock_level_text({QStringLiteral("        P"), PITS, PITS, QStringLiteral("#####G####G")})
            << QStringList{QStringLiteral("door"), QStringLiteral("candy-trap (10, 3) after (5, 3)")};
        // Named: the first earlier candy neither way from this one; the
        // candy on the ground leads to both pits.
        QTest::newRow("two pits and a candy on the ground")
            << rock_level_text({QStringLiteral("       DPG"), PITS, PITS, QStringLiteral("#####G####G")})
            << QStringList{QStringLiteral("candy-trap (10, 3) after (5, 3)")};
        // Bars above the holes carry the bear across to all three pits.
        QTest::newRow("three pits: each names the first")
            << rock_level_text({QStringLiteral("  -  - P-D"), QStringLiteral("## ## ## #"),
                                QStringLiteral("## ## ## #"), QStringLiteral("##G##G##G#")})
            << QStringList{QStringLiteral("candy-trap (5, 3) after (2, 3)"),
                           QStringLiteral("candy-trap (8, 3) after (2, 3)")};
        // Bars over the holes give a hold, not a way up: falling is one way.
        QTest::newRow("bars over closed pits")
            << rock_level_text({ground, QStringLiteral("#####-####-"), PITS, QStringLiteral("#####G####G")})
            << QStringList{QStringLiteral("candy-trap (10, 3) after (5, 3)")};
        // Into the left pit by its hole, out up the ladder beside it, then
        // into the right pit, where the door is.
        const QString ladder_pits = QStringLiteral("#### |####  ");
        QTest::newRow("a ladder out of one pit")
            << rock_level_text({QStringLiteral("        P"), ladder_pits, ladder_pits, QStringLiteral("####G|####GD")})
            << QStringList{};
        QTest::newRow("the door up on the platform after a pit")
            << rock_level_text({ground, ladder_pits, ladder_pits, QStringLiteral("####G|####G ")})
            << QStringList{QStringLiteral("door-after-candy (7, 0) after (10, 3)")};
        // The ladder stands on the far side of the hole the bear drops
        // through: it climbs out where the ground leads only back into it.
        QTest::newRow("a ladder on the far side of a hole")
            << rock_level_text({ground, QStringLiteral("####| "), QStringLiteral("####| "), QStringLiteral("####|G")})
            << QStringList{QStringLiteral("door-after-candy (7, 0) after (5, 3)")};
        QTest::newRow("a ladder on the near side of a hole")
            << rock_level_text({ground, QStringLiteral("#### |"), QStringLiteral("#### |"), QStringLiteral("####G|")})
            << QStringList{};
        const QString one_pit = QStringLiteral("########## ");
        QTest::newRow("one pit, the door on the platform")
            << rock_level_text({ground, one_pit, one_pit, QStringLiteral("##########G")})
            << QStringList{QStringLiteral("door-after-candy (7, 0) after (10, 3)")};

        // Ledges in open air, each a drop below the one before, then the
        // floor: one way down, every candy on the way.
        const QStringList ledges{QStringLiteral(" PG"),        QStringLiteral("****"),        {},
                                 QStringLiteral("     G"),     QStringLiteral("    ****"),    {},
                                 QStringLiteral("         G"), QStringLiteral("        ****")};
        QStringList down = ledges;
        while (down.size() < GRID_HEIGHT - 1)
            down << QString();
        QTest::newRow("a chain of drops to the door")
            << level_text(down + QStringList{QStringLiteral("                    D")}) << QStringList{};
        QStringList up = ledges;
        up[0] = QStringLiteral("DPG");
        while (up.size() < GRID_HEIGHT - 1)
            up << QString();
        // The last candy: the first in reading order of the floor's two.
        QTest::newRow("a chain of drops, the door at the top")
            << level_text(up + QStringList{QStringLiteral("             GG")})
            << QStringList{QStringLiteral("door-after-candy (0, 0) after (13, 18)")};

        QStringList shut_in(GRID_HEIGHT);
        shut_in[4] = QStringLiteral("     #");
        shut_in[5] = QStringLiteral("    #P#");
        shut_in[6] = QStringLiteral("     #");
        shut_in[18] = QStringLiteral("          G         D");
        QTest::newRow("the bear shut in")
            << level_text(shut_in)
            << QStringList{QStringLiteral("unreachable-candy (10, 18)"), QStringLiteral("unreachable-door (20, 18)")};
        QTest::newRow("no candy, the door walled off")
            << level_text({QStringLiteral(" P       #D"), QString(GRID_WIDTH, QLatin1Char('*'))})
            << QStringList{QStringLiteral("candy"), QStringLiteral("unreachable-door (10, 0)")};
        QTest::newRow("no candy, the door in reach")
            << level_text({QStringLiteral(" P        D"), QString(GRID_WIDTH, QLatin1Char('*'))})
            << QStringList{QStringLiteral("candy")};
        // Each door is judged, and which one is the exit is no question.
        QTest::newRow("two doors, one walled off, a pit")
            << rock_level_text({QStringLiteral("D#     DP"), PITS, PITS, QStringLiteral("#####G#####")})
            << QStringList{QStringLiteral("door (0, 0)"), QStringLiteral("unreachable-door (0, 0)"),
                           QStringLiteral("door (7, 0)")};
        // Which door the bear leaves by is no question the rule asks.
        QTest::newRow("two doors in reach, a pit")
            << rock_level_text({QStringLiteral("      DDP"), PITS, PITS, QStringLiteral("#####G#####")})
            << QStringList{QStringLiteral("door (6, 0)"), QStringLiteral("door (7, 0)")};
        QTest::newRow("no door, one pit")
            << rock_level_text({QStringLiteral("        P"), PITS, PITS, QStringLiteral("#####G#####")})
            << QStringList{QStringLiteral("door")};
        // A candy out of reach is that rule's; what one run can do is not
        // asked then.
        QTest::newRow("two pits and a candy walled off")
            << rock_level_text({QStringLiteral("G#     DP"), PITS, PITS, QStringLiteral("#####G####G")})
            << QStringList{QStringLiteral("unreachable-candy (0, 0)")};
        QTest::newRow("no bear: from a solid (0, 0)")
            << level_text({QStringLiteral("#   G  D"), QString(GRID_WIDTH, QLatin1Char('*'))})
            << QStringList{QStringLiteral("bear"), QStringLiteral("unreachable-candy (4, 0) after (0, 0)"),
                           QStringLiteral("unreachable-door (7, 0) after (0, 0)")};
    }

    void rules()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, expected);
        QStringList described;
        for (const LevelFinding &finding : check_level_text(level)) {
            described << _describe(finding);
            if (finding.has_cell())
                QCOMPARE(finding.line, finding.y + 1);
            const QString cells = named_cells_problem(finding);
            QVERIFY2(cells.isEmpty(), qPrintable(cells));
        }
        QCOMPARE(described, expected);
    }

    void messages()
    {
        const QString level = rock_level_text({QStringLiteral("       DP"), PITS, PITS, QStringLiteral("#####G####G")});
        const std::vector<LevelFinding> traps = check_level_text(level);
        QCOMPARE(traps.size(), std::size_t(1));
        QCOMPARE(traps[0].message,
                 QStringLiteral("the candy at (10, 3) and the candy at (5, 3) cannot both be collected in one run: "
                                "neither can be reached from the other"));
        QCOMPARE(traps[0].severity(), Severity::ERROR);

        const QString one_pit = QStringLiteral("########## ");
        const std::vector<LevelFinding> door = check_level_text(
            rock_level_text({QStringLiteral("       DP"), one_pit, one_pit, QStringLiteral("##########G")}));
        QCOMPARE(door.size(), std::size_t(1));
        QCOMPARE(door[0].message,
                 QStringLiteral("the door at (7, 0) cannot be reached after the candy at (10, 3), the "
                                "last candy of every run that collects them all"));

        const std::vector<LevelFinding> lost =
            check_level_text(level_text({QStringLiteral(" P  G  #D"), QString(GRID_WIDTH, QLatin1Char('*'))}));
        QCOMPARE(lost.size(), std::size_t(1));
        QCOMPARE(lost[0].message, QStringLiteral("the bear cannot reach the door at (8, 0)"));
    }

    // The rules against the plain question, over random levels: is there a
    // run from the start through every candy, and then to the door? The
    // exhaustive search walks (cell, candies collected) states and trusts
    // nothing of the components.
    void agrees_with_exhaustive_search()
    {
        QRandomGenerator random(29);
        int traps = 0;
        int stranded = 0;
        int finished = 0;
        for (int round = 0; round < 4000; ++round) {
            const Grid grid = _random_grid(random);
            const FinishingFaults faults = finishing_faults(grid);
            const RunSearch runs = _search_runs(grid);
            const std::vector<bool> from_start = _reach(grid, fill_start(grid));
            const Reachability verifier = reachable_cells(grid);
            QCOMPARE(faults.start, fill_start(grid));
            // The same cells Verify Level's fill reaches.
            for (int cell = 0; cell < CELL_COUNT; ++cell)
                QCOMPARE(bool(verifier.reach[cell_x(cell)][cell_y(cell)]), bool(from_start[cell]));

            std::vector<int> doors;
            for (int cell = 0; cell < CELL_COUNT; ++cell)
                if (grid[cell_x(cell)][cell_y(cell)] == CellType::DOOR)
                    doors.push_back(cell);
            std::vector<int> lost;
            for (const int door : doors) {
                if (!from_start[door])
                    lost.push_back(door);
            }
            QCOMPARE(faults.unreachable_doors, lost);

            const std::vector<int> &candies = runs.candies;
            const bool all_reached =
                std::all_of(candies.begin(), candies.end(), [&](int candy) { return from_start[candy]; });
            bool one_run = false;
            for (int cell = 0; cell < CELL_COUNT && !one_run; ++cell)
                one_run = runs.at(cell, runs.full);

            // The traps, pair by pair from searches of their own.
            std::vector<FinishingFaults::Trap> expected_traps;
            if (all_reached && !candies.empty()) {
                std::vector<std::vector<bool>> from_candy;
                for (const int candy : candies)
                    from_candy.push_back(_reach(grid, candy));
                for (std::size_t j = 1; j < candies.size(); ++j)
                    for (std::size_t i = 0; i < j; ++i)
                        if (!from_candy[i][candies[j]] && !from_candy[j][candies[i]]) {
                            expected_traps.push_back({candies[j], candies[i]});
                            break;
                        }
                // Some pair that cannot share a run exactly when no run takes all.
                QCOMPARE(expected_traps.empty(), one_run);
            }
            QCOMPARE(faults.candy_traps.size(), expected_traps.size());
            for (std::size_t k = 0; k < expected_traps.size(); ++k) {
                QCOMPARE(faults.candy_traps[k].candy, expected_traps[k].candy);
                QCOMPARE(faults.candy_traps[k].earlier, expected_traps[k].earlier);
            }
            traps += !expected_traps.empty();

            // The door after the last candy: a finished run, or the finding.
            const bool judged = all_reached && !candies.empty() && expected_traps.empty() && doors.size() == 1
                && from_start[doors.front()];
            const bool finishes = judged && runs.at(doors.front(), runs.full);
            QCOMPARE(faults.stranded_door >= 0, judged && !finishes);
            if (faults.stranded_door >= 0) {
                QCOMPARE(faults.stranded_door, doors.front());
                // The first candy in reading order that every other leads to.
                int last = -1;
                for (const int candy : candies)
                    if (last < 0 && std::all_of(candies.begin(), candies.end(), [&](int other) -> bool {
                            return _reach(grid, other)[candy];
                        }))
                        last = candy;
                QCOMPARE(faults.last_candy, last);
                ++stranded;
            }
            finished += finishes;
        }
        // The random levels reach every outcome, or the search proves little.
        QVERIFY2(
            traps > 0 && stranded > 0 && finished > 0,
            qPrintable(
                QStringLiteral("traps %1, stranded doors %2, finished %3").arg(traps).arg(stranded).arg(finished)));
    }

    // A level strewn with candy (a bonus level of a hundred or two) is
    // judged as one with five: the traps, pair by pair from searches of
    // their own, on random levels with candies dropped on open cells the
    // bear reaches, so that every candy counts and the reach stays as it was.
    void traps_among_many_candies()
    {
        QRandomGenerator random(41);
        int past_64 = 0;  // traps at a candy after the 64th
        int past_128 = 0; // and after the 128th
        for (int round = 0; round < 300; ++round) {
            Grid grid = _random_grid(random);
            for (Column &column : grid)
                std::replace(column.begin(), column.end(), CellType::CANDY, CellType::EMPTY);
            const std::vector<bool> from_start = _reach(grid, fill_start(grid));
            std::vector<int> open;
            for (int cell = 0; cell < CELL_COUNT; ++cell)
                if (from_start[cell] && grid[cell_x(cell)][cell_y(cell)] == CellType::EMPTY)
                    open.push_back(cell);
            if (open.size() < 70)
                continue;
            std::shuffle(open.begin(), open.end(), random);
            open.resize(std::min<std::size_t>(open.size(), 64 + random.bounded(160)));
            std::sort(open.begin(), open.end());
            for (const int cell : open)
                grid[cell_x(cell)][cell_y(cell)] = CellType::CANDY;
            const std::vector<int> &candies = open;

            std::vector<std::vector<bool>> from_candy;
            for (const int candy : candies)
                from_candy.push_back(_reach(grid, candy));
            std::vector<FinishingFaults::Trap> expected;
            for (std::size_t j = 1; j < candies.size(); ++j)
                for (std::size_t i = 0; i < j; ++i)
                    if (!from_candy[i][candies[j]] && !from_candy[j][candies[i]]) {
                        expected.push_back({candies[j], candies[i]});
                        past_64 += j >= 64;
                        past_128 += j >= 128;
                        break;
                    }
            const FinishingFaults faults = finishing_faults(grid);
            QCOMPARE(faults.candy_traps.size(), expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k) {
                QCOMPARE(faults.candy_traps[k].candy, expected[k].candy);
                QCOMPARE(faults.candy_traps[k].earlier, expected[k].earlier);
            }
        }
        QVERIFY2(
            past_64 > 0 && past_128 > 0,
            qPrintable(QStringLiteral("traps after the 64th candy %1, after the 128th %2").arg(past_64).arg(past_128)));
    }

    // Each designer took away one of the two ladders out of the pit: both
    // sides can be finished, the merged level cannot. (Bars over the shafts
    // keep the ground whole without them.)
    void merge_that_strands_the_door()
    {
        const QString shafts = QStringLiteral("#### |#|");
        const Grid base =
            _grid(rock_level_text({QStringLiteral("     - -  PD"), shafts, shafts, QStringLiteral("####G| |")}));
        Grid ours = base;
        Grid theirs = base;
        for (int y = 1; y <= 3; ++y) {
            ours[5][y] = CellType::EMPTY;
            theirs[7][y] = CellType::EMPTY;
        }
        QVERIFY(check_level_text(QString::fromLatin1(encode_grid(base))).empty());
        QVERIFY(check_level_text(QString::fromLatin1(encode_grid(ours))).empty());
        QVERIFY(check_level_text(QString::fromLatin1(encode_grid(theirs))).empty());

        const LevelMerge merge = merge_levels(base, ours, theirs);
        QVERIFY(merge.cell_conflicts.empty());
        QStringList rules;
        for (const LevelFinding &finding : merge.rule_conflicts)
            rules << _describe(finding);
        QCOMPARE(rules, QStringList{QStringLiteral("door-after-candy (11, 0) after (4, 3)")});
        QVERIFY(!merge.clean());

        // A side that could not be finished either excuses the merged level.
        Grid stuck = ours;
        for (int y = 1; y <= 3; ++y)
            stuck[7][y] = CellType::EMPTY;
        QVERIFY(merge_levels(base, stuck, theirs).rule_conflicts.empty());
    }
};

QTEST_GUILESS_MAIN(TestLevelFinishing)
#include "test_level_finishing.moc"
