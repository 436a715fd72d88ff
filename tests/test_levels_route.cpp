// razirava-levels route and render --route, run as a process: the run in
// text and JSON, the exit status, and the picture, which is render's but for
// the route's own cells and the framed ones.

#include "board_marks.h"
#include "board_picture.h"
#include "board_geometry.h"
#include "board_painter.h"
#include "file_helpers.h"
#include "level_fixtures.h"
#include "level_route.h"
#include "levels_tool.h"
#include "tile_set.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace ow;

namespace {

const QStringList NINE_ROWS{{}, {}, {}, {}, {}, {}, {}, {}, {}};

// The far candy first (the near one lies over a hole), then down the ladder
// to the near one and on down to the door.
const QStringList FAR_FIRST = NINE_ROWS
    + QStringList{QStringLiteral("G        P"),
                  QStringLiteral("#########|##################"),
                  QStringLiteral("       G |"),
                  QStringLiteral("####### ##########"),
                  {},
                  {},
                  {},
                  {},
                  {},
                  QStringLiteral("             D")};
// The bear between two pits, a candy at the bottom of each: each can be
// reached, but not both in one run.
const QStringList TWO_PITS = NINE_ROWS
    + QStringList{QStringLiteral("            P"),
                  QStringLiteral("### #################### ###"),
                  QStringLiteral("  #G#                  #G#"),
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  QStringLiteral("                    D")};
// From the left end of the platform the bear falls into the first pit and
// never gets to the second.
const QStringList CUT_OFF = NINE_ROWS
    + QStringList{QStringLiteral(" P"),
                  QStringLiteral("### #################### ###"),
                  QStringLiteral("  #G#                  #G#"),
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  QStringLiteral("                    D")};
const QStringList NO_DOOR = NINE_ROWS + NINE_ROWS + QStringList{QStringLiteral("  G    P")};
// The bear drops down a shaft to the one candy and cannot climb back to the
// door on the platform.
const QStringList STRANDED = NINE_ROWS
    + QStringList{QStringLiteral("D   P"), QStringLiteral("##### ######################"),
                  QStringLiteral("#####G######################"), QString(GRID_WIDTH, QLatin1Char('#'))};

// Cell (x, y)'s square: from its left and top line to just before the next cells'.
QRect _square(QPoint cell, int c)
{
    return QRect(cell.x() * c, cell.y() * c, c, c);
}

QPoint _point(int cell)
{
    return QPoint(cell_x(cell), cell_y(cell));
}

} // namespace

class TestLevelsRoute : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;

    QString _write(const QString &name, const QStringList &rows)
    {
        const QString path = _dir.filePath(name);
        return write_file(path, level_file_bytes(rows)) ? path : QString();
    }

    // render's picture of the level, with or without --route.
    QImage _render(const QString &level, const QStringList &options, bool route)
    {
        QStringList arguments{QStringLiteral("render")};
        arguments << options;
        if (route)
            arguments << QStringLiteral("--route");
        arguments << level << QStringLiteral("-o") << QStringLiteral("-");
        const ToolRun run = run_levels_tool(arguments, _dir.path());
        if (run.status != 0 || !run.err.isEmpty())
            return QImage();
        return QImage::fromData(run.out, "PNG").convertToFormat(QImage::Format_ARGB32);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(_dir.isValid()); }

    void prints_the_moves_and_the_candies_in_order()
    {
        QVERIFY(!_write(QStringLiteral("far.lvl"), FAR_FIRST).isEmpty());
        const ToolRun run = run_levels_tool({QStringLiteral("route"), QStringLiteral("far.lvl")}, _dir.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out,
                 QByteArray("far.lvl: 35 moves through 2 candies to the door at (13, 18)\n"
                            "far.lvl:10:1: (0, 9) candy 1 after 9 moves\n"
                            "far.lvl:12:8: (7, 11) candy 2 after 22 moves\n"));
    }

    // One candy one move away: the words for one, not for many.
    void says_one_in_the_singular()
    {
        QVERIFY(
            !_write(QStringLiteral("near.lvl"), NINE_ROWS + NINE_ROWS + QStringList{QStringLiteral("PGD")}).isEmpty());
        const ToolRun run = run_levels_tool({QStringLiteral("route"), QStringLiteral("near.lvl")}, _dir.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out,
                 QByteArray("near.lvl: 2 moves through 1 candy to the door at (2, 18)\n"
                            "near.lvl:19:2: (1, 18) candy 1 after 1 move\n"));
    }

    void json_holds_the_whole_route()
    {
        QVERIFY(!_write(QStringLiteral("far.lvl"), FAR_FIRST).isEmpty());
        const ToolRun run = run_levels_tool(
            {QStringLiteral("route"), QStringLiteral("--json"), QStringLiteral("far.lvl")}, _dir.path());
        QCOMPARE(run.status, 0);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.value(QStringLiteral("file")).toString(), QStringLiteral("far.lvl"));
        QCOMPARE(object.value(QStringLiteral("moves")).toInt(), 35);
        QCOMPARE(object.value(QStringLiteral("findings")).toArray().size(), 0);
        QCOMPARE(object.value(QStringLiteral("candies")).toArray(), (QJsonArray{QJsonArray{0, 9}, QJsonArray{7, 11}}));
        // The same cells the route gives, the bear first and the door last.
        const LevelRoute route = level_route(decode_grid(QStringView(level_text(FAR_FIRST))));
        QJsonArray cells;
        for (const int cell : route.cells)
            cells.append(QJsonArray{cell_x(cell), cell_y(cell)});
        QCOMPARE(object.value(QStringLiteral("route")).toArray(), cells);
        QCOMPARE(cells.first(), (QJsonValue(QJsonArray{9, 9})));
        QCOMPARE(cells.last(), (QJsonValue(QJsonArray{13, 18})));
    }

    // No run: exit 1 with the findings that say why, in check's form, and
    // nothing that looks like a route.
    void without_a_run_says_why_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("finding"); // part of the line that must be there
        QTest::addColumn<QByteArray>("json_rule");
        QTest::newRow("a candy cut off") << CUT_OFF
                                         << QByteArray(
                                                "level.lvl:12:25: error: the bear cannot reach the candy at (24, 11) "
                                                "[unreachable-candy]\n")
                                         << QByteArray("unreachable-candy");
        QTest::newRow("no door") << NO_DOOR << QByteArray("level.lvl: error: the level has no door")
                                 << QByteArray("door");
        // A run to either door, but check finds the level wrong.
        QTest::newRow("two doors") << NINE_ROWS + NINE_ROWS + QStringList{QStringLiteral("D G  P  D")}
                                   << QByteArray("[door]\n") << QByteArray("door");
        // Whichever rule names it, some error does.
        QTest::newRow("two pits") << TWO_PITS << QByteArray("level.lvl") << QByteArray();
    }
    void without_a_run_says_why()
    {
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, finding);
        QFETCH(QByteArray, json_rule);
        QVERIFY(!_write(QStringLiteral("level.lvl"), rows).isEmpty());
        ToolRun run = run_levels_tool({QStringLiteral("route"), QStringLiteral("level.lvl")}, _dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.out.contains(finding), run.out.constData());
        QVERIFY2(run.out.contains(": error: "), run.out.constData());
        QVERIFY(!run.out.contains("moves"));
        QCOMPARE(run.err, QByteArray());

        run = run_levels_tool({QStringLiteral("route"), QStringLiteral("--json"), QStringLiteral("level.lvl")},
                              _dir.path());
        QCOMPARE(run.status, 1);
        const QJsonObject object = QJsonDocument::fromJson(run.out).object();
        QVERIFY(object.value(QStringLiteral("route")).isNull());
        QVERIFY(object.value(QStringLiteral("moves")).isNull());
        QCOMPARE(object.value(QStringLiteral("file")).toString(), QStringLiteral("level.lvl"));
        if (!json_rule.isEmpty()) {
            QStringList rules;
            for (const QJsonValue &each : object.value(QStringLiteral("findings")).toArray())
                rules << each.toObject().value(QStringLiteral("rule")).toString();
            QVERIFY2(rules.contains(QString::fromLatin1(json_rule)), qPrintable(rules.join(QLatin1Char(' '))));
        }
    }

    void trouble_is_status_2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no file") << QStringList{QStringLiteral("route")} << QByteArray("no FILE to route");
        QTest::newRow("two files") << QStringList{QStringLiteral("route"), QStringLiteral("far.lvl"),
                                                  QStringLiteral("far.lvl")}
                                   << QByteArray("route takes one FILE");
        QTest::newRow("a file not there")
            << QStringList{QStringLiteral("route"), QStringLiteral("missing.lvl")} << QByteArray("missing.lvl: ");
        QTest::newRow("an unknown option")
            << QStringList{QStringLiteral("route"), QStringLiteral("--fast"), QStringLiteral("far.lvl")}
            << QByteArray("'fast'");
        QTest::newRow("render --route with --diff")
            << QStringList{QStringLiteral("render"),  QStringLiteral("--route"), QStringLiteral("--diff"),
                           QStringLiteral("far.lvl"), QStringLiteral("far.lvl"), QStringLiteral("-o"),
                           QStringLiteral("-")}
            << QByteArray("--diff and --route");
    }
    void trouble_is_status_2()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QVERIFY(!_write(QStringLiteral("far.lvl"), FAR_FIRST).isEmpty());
        const ToolRun run = run_levels_tool(arguments, _dir.path());
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(message), run.err.constData());
    }

    void help_comes_from_the_command_table()
    {
        ToolRun run = run_levels_tool({QStringLiteral("route"), QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith("Usage: razirava-levels route [--json] FILE\n"));
        run = run_levels_tool({QStringLiteral("--help")});
        QVERIFY(run.out.contains("   or: razirava-levels route [--json] FILE\n"));
        QVERIFY(run.out.contains("\n  route "));
    }

    // render --route: render's picture but in the cells of the route, where
    // a line of the route colour passes through the middle of every cell, and
    // the candies bear their numbers.
    void render_draws_the_route_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<bool>("board");
        QTest::addColumn<bool>("numbers");
        QTest::newRow("20") << 20 << false << true;
        QTest::newRow("40, whole board") << 40 << true << true;
        QTest::newRow("6, too small for numbers") << 6 << false << false;
        QTest::newRow("10, lanes and arrowheads at their smallest") << 10 << false << true;
        QTest::newRow("98, the largest") << 98 << false << true;
    }
    void render_draws_the_route()
    {
        QFETCH(int, c);
        QFETCH(bool, board);
        QFETCH(bool, numbers);
        const QString level = _write(QStringLiteral("far.lvl"), FAR_FIRST);
        QStringList options{QStringLiteral("--cell-size"), QString::number(c)};
        if (board)
            options << QStringLiteral("--board");
        const QImage plain = _render(level, options, false);
        const QImage routed = _render(level, options, true);
        QVERIFY(!plain.isNull());
        QCOMPARE(routed.size(), plain.size());

        const LevelRoute route = level_route(decode_grid(QStringView(level_text(FAR_FIRST))));
        QSet<int> route_cells(route.cells.begin(), route.cells.end());
        QList<QPoint> candies;
        for (const int step : route.candy_steps)
            candies << _point(route.cells[std::size_t(step)]);
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const bool on_route = y < GRID_HEIGHT * c && route_cells.contains(cell_index(x / c, y / c));
                if (!on_route && routed.pixel(x, y) != plain.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) off the route differs").arg(x).arg(y)));
            }
        // The line through every cell of it.
        for (const int cell : route.cells) {
            const QRect square = _square(_point(cell), c);
            bool line = false;
            for (int y = square.top(); y <= square.bottom() && !line; ++y)
                for (int x = square.left(); x <= square.right() && !line; ++x)
                    line = routed.pixel(x, y) == ROUTE_COLOUR;
            QVERIFY2(line, qPrintable(QStringLiteral("no line in (%1, %2)").arg(cell_x(cell)).arg(cell_y(cell))));
        }
        // The run starts in its lane: where the lane lies clear of the
        // middle, the middle of the bear's cell stays as render draws it.
        const QPoint bear_middle = _square(_point(route.cells.front()), c).center();
        if (route_lane(c) > route_width(c))
            QCOMPARE(routed.pixel(bear_middle), plain.pixel(bear_middle));
        // Each candy's number on its plate, and the two told apart: the
        // digits are what shows of the route colour on the plate.
        QList<QSet<QPoint>> marks;
        for (const QPoint &candy : candies) {
            const QRect inside = _square(candy, c).adjusted(1, 1, 0, 0);
            // Black beside the grid lines is the plate: no tile picture has pure black.
            const QRect plate = bounding_box_of(routed, 0xff000000U, inside);
            QCOMPARE(!plate.isEmpty(), numbers);
            // In the middle of the cell between its lines, to a pixel.
            if (numbers) {
                QVERIFY(std::abs((plate.left() - inside.left()) - (inside.right() - plate.right())) <= 1);
                QVERIFY(std::abs((plate.top() - inside.top()) - (inside.bottom() - plate.bottom())) <= 1);
            }
            QSet<QPoint> lit;
            for (int y = plate.top(); y <= plate.bottom(); ++y)
                for (int x = plate.left(); x <= plate.right(); ++x)
                    if (routed.pixel(x, y) == ROUTE_COLOUR)
                        lit << QPoint(x, y) - plate.topLeft();
            QCOMPARE(lit.isEmpty(), !numbers);
            marks << lit;
        }
        if (numbers)
            QVERIFY(marks[0] != marks[1]);
    }

    // A level that cannot be finished: no route, and the cells the findings
    // name framed as --diff frames a change.
    void render_frames_what_keeps_it_unfinished()
    {
        const QString level = _write(QStringLiteral("cut.lvl"), CUT_OFF);
        const QStringList options{QStringLiteral("--cell-size"), QStringLiteral("20")};
        const QImage plain = _render(level, options, false);
        const QImage routed = _render(level, options, true);
        QVERIFY(!plain.isNull());
        const QString problem = marks_problem(routed, plain, {QPoint(24, 11)}, 20, 1, mark_band(20));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Every cell the findings name is framed, the other cell of a finding
    // too; nothing else changes.
    void render_frames_every_named_cell_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<QPoint>>("framed");
        QTest::addColumn<QByteArray>("err"); // what no frame shows
        QTest::newRow("candy-trap: both candies")
            << TWO_PITS << QList<QPoint>{QPoint(3, 11), QPoint(24, 11)} << QByteArray();
        QTest::newRow("door-after-candy: the door and the candy")
            << STRANDED << QList<QPoint>{QPoint(0, 9), QPoint(5, 11)} << QByteArray();
        QTest::newRow("two bears, no door: the bears, and the door said")
            << NINE_ROWS + NINE_ROWS + QStringList{QStringLiteral(" P G P")}
            << QList<QPoint>{QPoint(1, 18), QPoint(5, 18)}
            << QByteArray(
                   "razirava-levels: render: named.lvl: no run to draw: the level has no door; there must be "
                   "exactly one [door]\n");
    }
    void render_frames_every_named_cell()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<QPoint>, framed);
        QFETCH(QByteArray, err);
        const QString level = _write(QStringLiteral("named.lvl"), rows);
        const QStringList options{QStringLiteral("--cell-size"), QStringLiteral("20")};
        const QImage plain = _render(level, options, false);
        QStringList arguments{QStringLiteral("render"), QStringLiteral("--route")};
        arguments << options << QStringLiteral("named.lvl") << QStringLiteral("-o") << QStringLiteral("-");
        const ToolRun run = run_levels_tool(arguments, _dir.path());
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, 0);
        const QImage routed = QImage::fromData(run.out, "PNG").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!plain.isNull() && !routed.isNull());
        const QString problem = marks_problem(routed, plain, framed, 20, 1, mark_band(20));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // No run and nothing its frames can show: the picture is render's, and
    // standard error says why in the one error shape; the picture was
    // written, so the status is 0.
    void render_says_why_no_run_is_drawn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("err");
        const QByteArray level = level_file_bytes({QStringLiteral(" P  G  D"), QString(GRID_WIDTH, QLatin1Char('#'))});
        const QByteArray start = "razirava-levels: render: level.lvl: no run to draw: ";
        QTest::newRow("no door") << level_file_bytes(NO_DOOR)
                                 << start + "the level has no door; there must be exactly one [door]\n";
        QTest::newRow("no candy") << level_file_bytes(
            {QStringLiteral(" P     D"), QString(GRID_WIDTH, QLatin1Char('#'))})
                                  << start + "the level has no candy; there must be at least one [candy]\n";
        QByteArray short_line = level;
        short_line.remove(4 * (GRID_WIDTH + 1), 1);
        QTest::newRow("a short line")
            << short_line
            << start + "line 5, column 28: line 5 holds 27 cells, not 28; every cell after it lands one place early "
                       "[shape]\n";
        QTest::newRow("git's conflict")
            << "<<<<<<< ours\n" + level + "=======\n" + level + ">>>>>>> theirs\n"
            << start + "line 1, column 1: git merge conflict marker: the file is an unfinished merge; run "
                       "'razirava-levels resolve' to finish it [conflict-marker]\n";
    }
    void render_says_why_no_run_is_drawn()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, err);
        QVERIFY(write_file(_dir.filePath(QStringLiteral("level.lvl")), text));
        const QStringList plain_arguments{QStringLiteral("render"), QStringLiteral("level.lvl"), QStringLiteral("-o"),
                                          QStringLiteral("-")};
        const ToolRun plain = run_levels_tool(plain_arguments, _dir.path());
        const ToolRun routed = run_levels_tool(
            QStringList{QStringLiteral("render"), QStringLiteral("--route")} + plain_arguments.mid(1), _dir.path());
        QCOMPARE(plain.status, 0);
        QCOMPARE(routed.err, err);
        QCOMPARE(routed.status, 0);
        // No frame, no line: the picture is render's.
        QCOMPARE(routed.out, plain.out);
    }

    // Where the run comes back over its own cells, each way is a line of its
    // own, right of the middle as the bear faces, and the arrowheads point
    // the way it went: on row 9 the run goes left to the far candy above the
    // middle and comes back right below it.
    void render_shows_the_way_back_data()
    {
        QTest::addColumn<int>("c");
        QTest::newRow("20") << 20;
        QTest::newRow("40") << 40;
        QTest::newRow("98") << 98;
    }
    void render_shows_the_way_back()
    {
        QFETCH(int, c);
        const QString level = _write(QStringLiteral("far.lvl"), FAR_FIRST);
        const QImage routed = _render(level, {QStringLiteral("--cell-size"), QString::number(c)}, true);
        QVERIFY(!routed.isNull());
        // Each column of row 9 between the bear and the far candy: two runs
        // of green, the line out above and the line back below, each as
        // tall as the line but where an arrowhead widens it.
        QList<int> out;
        QList<int> back;
        for (int x = 1 * c; x < 9 * c; ++x) {
            QList<int> runs;
            bool lit = false;
            for (int y = 9 * c; y < 10 * c; ++y) {
                const bool green = routed.pixel(x, y) == ROUTE_COLOUR;
                if (green && !lit)
                    runs << 0;
                if (green)
                    ++runs.back();
                lit = green;
            }
            QVERIFY2(runs.size() == 2, qPrintable(QStringLiteral("column %1: %2 lines").arg(x).arg(runs.size())));
            out << runs[0];
            back << runs[1];
        }
        // An arrowhead narrows towards its tip and ends square at its back:
        // ahead of its widest column the next is narrower but still wider
        // than the line, behind it the line alone.
        const int w = route_width(c);
        const auto points = [w](const QList<int> &columns, int ahead) {
            const int widest = int(std::max_element(columns.begin(), columns.end()) - columns.begin());
            const int tip_side = columns[widest + ahead];
            const int back_side = columns[widest - ahead];
            return columns[widest] > w && tip_side > w && tip_side < columns[widest] && back_side == w;
        };
        QVERIFY2(points(out, -1), "the line out has no arrowhead pointing left");
        QVERIFY2(points(back, +1), "the line back has no arrowhead pointing right");
        // One arrowhead to a straight leg, however long: the columns wider
        // than the line come in one group.
        const auto arrowheads = [w](const QList<int> &columns) {
            int groups = 0;
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns[i] > w && (i == 0 || columns[i - 1] <= w))
                    ++groups;
            return groups;
        };
        QCOMPARE(arrowheads(out), 1);
        QCOMPARE(arrowheads(back), 1);
        // A fifth of the cell long, its tip no wider than the line.
        const auto wider = [w](const QList<int> &columns) {
            return int(std::count_if(columns.begin(), columns.end(), [w](int n) { return n > w; }));
        };
        QCOMPARE(wider(out), c / 5 - 1);
        QCOMPARE(wider(back), c / 5 - 1);
        // Halfway along each leg of nine steps: on the border of cells 4
        // and 5, to within the pixel and a half that rounding leaves.
        const auto centre_twice = [w, c](const QList<int> &columns) {
            const auto first = std::find_if(columns.begin(), columns.end(), [w](int n) { return n > w; });
            const auto last = std::find_if(columns.rbegin(), columns.rend(), [w](int n) { return n > w; });
            return 2 * c + int(first - columns.begin()) + int(columns.rend() - last - 1);
        };
        QVERIFY2(std::abs(centre_twice(out) - 10 * c) <= 3, "the arrowhead out is off the middle of its leg");
        QVERIFY2(std::abs(centre_twice(back) - 10 * c) <= 3, "the arrowhead back is off the middle of its leg");
    }

    // On a screen of any density the route keeps to its cells' device pixels.
    void route_keeps_to_its_cells_at_screen_scales_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("c");
        QTest::newRow("125 %") << 1.25 << 20;
        QTest::newRow("150 %, 40") << 1.5 << 40;
        QTest::newRow("200 %") << 2.0 << 20;
    }
    void route_keeps_to_its_cells_at_screen_scales()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, c);
        TileSet tiles;
        tiles.load(QFileInfo(LEVELS_TOOL_PATH).dir().filePath(QStringLiteral("images")));
        const Grid grid = decode_grid(QStringView(level_text(FAR_FIRST)));
        const BoardScene plain_scene{grid, c, true, PLACEABLE_TYPES.front()};
        BoardScene scene = plain_scene;
        const LevelRoute route = level_route(grid);
        QList<QRect> squares;
        for (const int cell : route.cells) {
            scene.route.push_back(_point(cell));
            squares << QRect(
                QPoint(device_edge(cell_x(cell) * c, ratio), device_edge(cell_y(cell) * c, ratio)),
                QPoint(device_edge((cell_x(cell) + 1) * c, ratio) - 1, device_edge((cell_y(cell) + 1) * c, ratio) - 1));
        }
        for (const int step : route.candy_steps)
            scene.route_candies.push_back(_point(route.cells[std::size_t(step)]));
        const QImage plain = paint_at(plain_scene, ratio, tiles);
        const QImage routed = paint_at(scene, ratio, tiles);
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                if (routed.pixel(x, y) == plain.pixel(x, y))
                    continue;
                ++changed;
                const bool inside = std::any_of(squares.begin(), squares.end(),
                                                [&](const QRect &square) { return square.contains(x, y); });
                if (!inside)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) off the route differs").arg(x).arg(y)));
            }
        QVERIFY(changed > 0);
    }

    // Green, as the route is drawn, is in no tile picture.
    void route_colour_is_no_tiles()
    {
        const QColor route = QColor::fromRgb(ROUTE_COLOUR);
        for (const auto &[ct, name] : CELL_IMAGE) {
            const QImage picture = QImage(QDir(QFileInfo(LEVELS_TOOL_PATH).dir().filePath(QStringLiteral("images")))
                                              .filePath(QString::fromLatin1(name)))
                                       .convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!picture.isNull(), name);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb pixel = picture.pixel(x, y);
                    QVERIFY2(qAlpha(pixel) == 0 || std::abs(qRed(pixel) - route.red()) >= 64
                                 || std::abs(qGreen(pixel) - route.green()) >= 64
                                 || std::abs(qBlue(pixel) - route.blue()) >= 64,
                             name);
                }
        }
    }
};

QTEST_GUILESS_MAIN(TestLevelsRoute)
#include "test_levels_route.moc"
