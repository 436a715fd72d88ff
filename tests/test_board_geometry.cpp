// The board's pixel maths: sizes, palette slots, press bands, the
// pointer-to-cell conversion and the cells a drag passes, without any widget.

#include "board_geometry.h"

#include <QTest>

#include <cstdlib>

using namespace ow;
// Checks the arithmetic that links board pixels, device pixels, cells and palette slots, calling
// the functions directly with plain numbers. Qt Test runs each slot ending in _data first, then
// the slot of the same name once per row of that table, so the two names must stay paired. Most
// tests compare one result with its row; slot positions, drag lines and device edges are also
// checked against a second property, such as a function's inverse or the same line walked
// backwards. The tests share no state, so their order does not matter. The metatype declarations
// let the enum and the point lists travel through table columns.
Q_DECLARE_METATYPE(ow::PressTarget)
Q_DECLARE_METATYPE(QList<QPoint>)

class TestBoardGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Values in a row must follow the order and exact types of the addColumn calls, and the test
    // fetches them by column name, so renaming or retyping a column means changing both slots.
    void clamp_data()
    {
        QTest::addColumn<int>("val");
        QTest::addColumn<int>("expected");
        QTest::newRow("below") << -7 << 0;
        QTest::newRow("low end") << 0 << 0;
        QTest::newRow("inside") << 13 << 13;
        QTest::newRow("high end") << 27 << 27;
        QTest::newRow("above") << 28 << 27;
        QTest::newRow("far above") << 1000000 << 27;
    }
    // Both bounds are inclusive: with 0 and 27, the first and last of 28 columns, 27 stays 27 and
    // 28 comes back as 27.
    void clamp()
    {
        QFETCH(int, val);
        QFETCH(int, expected);
        QCOMPARE(_clamp(val, 0, 27), expected);
    }

    void board_size_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("20") << 20 << QSize(560, 440);
        QTest::newRow("40") << 40 << QSize(1120, 880);
        QTest::newRow("1") << 1 << QSize(28, 22);
        QTest::newRow("25") << 25 << QSize(700, 550);
        QTest::newRow("0") << 0 << QSize(0, 0);
        QTest::newRow("negative") << -20 << QSize(0, 0);
        // The largest board that fits a 3840 x 2160 screen, and just past it.
        QTest::newRow("largest") << 98 << QSize(2744, 2156);
        // Height decides here: 22 * 99 = 2178 exceeds 2160, although 28 * 99 = 2772 would still
        // fit a width of 3840.
        QTest::newRow("just too big") << 99 << QSize(0, 0);
        // Sizes that would cost gigabytes of backing store, or crash the first paint.
        QTest::newRow("970") << 970 << QSize(0, 0);
        QTest::newRow("980") << 980 << QSize(0, 0);
        QTest::newRow("100000") << 100000 << QSize(0, 0);
        // 28 * 599186 = 16777208, just under Qt's largest widget dimension of 16777215, so a limit
        // taken from the toolkit alone would let this size through.
        QTest::newRow("widest widget") << 599186 << QSize(0, 0);
        // 28c would overflow an int.
        QTest::newRow("overflowing") << 100000000 << QSize(0, 0);
    }
    // The ow:: prefix is needed because this slot has the same name as the function and would hide
    // it. An unusable size gives QSize(0, 0), which isEmpty() reports as empty, so the second
    // check ties is_usable_cell_size to the same limits as board_size.
    void board_size()
    {
        QFETCH(int, c);
        QFETCH(QSize, expected);
        QCOMPARE(ow::board_size(c), expected);
        QCOMPARE(is_usable_cell_size(c), !expected.isEmpty());
    }

    void slot_left_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("expected");
        QTest::newRow("c20 slot 0") << 20 << 0 << 10;
        QTest::newRow("c20 slot 1") << 20 << 1 << 40;
        QTest::newRow("c20 slot 15") << 20 << 15 << 460;
        QTest::newRow("c40 slot 0") << 40 << 0 << 20;
        QTest::newRow("c40 slot 15") << 40 << 15 << 920;
        // Both halves round down first: 12 + 15 * 37, not 12.5 + 15 * 37.5.
        QTest::newRow("c25 slot 15") << 25 << 15 << 567;
    }
    // Checks slot_left together with its inverse. At c = 20 slot 15 starts at 10 + 15 * 30 = 460:
    // pixel 460 reads as slot 15, and 459 as slot 14, since the space after a picture belongs to
    // the slot on its left. For slot 0 the pixel before gives k - 1 = -1, which is also the value
    // for no slot.
    void slot_left()
    {
        QFETCH(int, c);
        QFETCH(int, k);
        QFETCH(int, expected);
        QCOMPARE(ow::slot_left(k, c), expected);
        // The strip of a slot starts where its picture does.
        QCOMPARE(ow::palette_slot_at(expected, c), k);
        QCOMPARE(ow::palette_slot_at(expected - 1, c), k - 1);
    }

    // Each band takes in the first pixel row of the next one. At c = 20 the grid ends at 19 * 20 =
    // 380, yet row 380 still counts as grid; the key area starts at 20 * 20 = 400, yet row 400
    // still does nothing and the palette begins at 401.
    void press_target_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("py");
        QTest::addColumn<PressTarget>("expected");
        QTest::newRow("c20 top row") << 20 << 0 << PressTarget::GRID;
        QTest::newRow("c20 last grid row") << 20 << 379 << PressTarget::GRID;
        QTest::newRow("c20 gap first row") << 20 << 380 << PressTarget::GRID;
        QTest::newRow("c20 gap second row") << 20 << 381 << PressTarget::NOTHING;
        QTest::newRow("c20 key first row") << 20 << 400 << PressTarget::NOTHING;
        QTest::newRow("c20 key second row") << 20 << 401 << PressTarget::PALETTE;
        QTest::newRow("c20 key bottom row") << 20 << 439 << PressTarget::PALETTE;
        QTest::newRow("c40 gap first row") << 40 << 760 << PressTarget::GRID;
        QTest::newRow("c40 gap second row") << 40 << 761 << PressTarget::NOTHING;
        QTest::newRow("c40 key first row") << 40 << 800 << PressTarget::NOTHING;
        QTest::newRow("c40 key second row") << 40 << 801 << PressTarget::PALETTE;
    }
    void press_target()
    {
        QFETCH(int, c);
        QFETCH(int, py);
        QFETCH(PressTarget, expected);
        QCOMPARE(ow::press_target(py, c), expected);
    }

    // At c = 20 strips are 30 pixels wide from x = 10, so slot 0 covers 10 to 39 and slot 15
    // covers 460 to 489. Pixels left of slot 0 need their own rows because integer division
    // truncates towards zero: (5 - 10) / 30 is 0, which would pass for slot 0 instead of -1.
    void palette_slot_at_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("expected");
        QTest::newRow("c20 left of slot 0") << 20 << 5 << -1;
        QTest::newRow("c20 last left of slot 0") << 20 << 9 << -1;
        QTest::newRow("c20 slot 0") << 20 << 15 << 0;
        QTest::newRow("c20 slot 0 gap") << 20 << 39 << 0;
        QTest::newRow("c20 slot 1") << 20 << 40 << 1;
        QTest::newRow("c20 slot 15 end") << 20 << 489 << 15;
        QTest::newRow("c20 right of slot 15") << 20 << 490 << -1;
        QTest::newRow("c20 further right") << 20 << 495 << -1;
        QTest::newRow("c20 far right") << 20 << 100000 << -1;
        QTest::newRow("c40 slot 0") << 40 << 30 << 0;
        QTest::newRow("c40 slot 1") << 40 << 80 << 1;
        QTest::newRow("c40 slot 15 end") << 40 << 979 << 15;
        QTest::newRow("c40 right of slot 15") << 40 << 980 << -1;
        // With c = 1 the half cell rounds down to 0, leaving no margin and strips one pixel wide,
        // so slot k sits at x = k.
        QTest::newRow("c1 slot 0") << 1 << 0 << 0;
        QTest::newRow("c1 slot 15") << 1 << 15 << 15;
        QTest::newRow("c1 right of slot 15") << 1 << 16 << -1;
    }
    void palette_slot_at()
    {
        QFETCH(int, c);
        QFETCH(int, px);
        QFETCH(int, expected);
        QCOMPARE(ow::palette_slot_at(px, c), expected);
    }

    // Positions off the grid are clamped to the nearest edge cell, never rejected. Row 380 at c =
    // 20 divides to 19, one past the last row, and comes back as 18; this matters because
    // press_target still counts that row as grid.
    void cell_at_pixel_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("origin") << 20 << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("last pixel of cell 0") << 20 << QPoint(19, 19) << QPoint(0, 0);
        QTest::newRow("first pixel of cell 1") << 20 << QPoint(20, 20) << QPoint(1, 1);
        QTest::newRow("bottom right cell") << 20 << QPoint(559, 379) << QPoint(27, 18);
        QTest::newRow("gap first row") << 20 << QPoint(15, 380) << QPoint(0, 18);
        QTest::newRow("left and below") << 20 << QPoint(-5, 500) << QPoint(0, 18);
        QTest::newRow("right and above") << 20 << QPoint(600, -30) << QPoint(27, 0);
        QTest::newRow("just left") << 20 << QPoint(-1, 45) << QPoint(0, 2);
        QTest::newRow("far out") << 20 << QPoint(-100000, 100000) << QPoint(0, 18);
        QTest::newRow("c40") << 40 << QPoint(85, 45) << QPoint(2, 1);
        QTest::newRow("c7") << 7 << QPoint(13, 14) << QPoint(1, 2);
    }
    void cell_at_pixel()
    {
        QFETCH(int, c);
        QFETCH(QPoint, pos);
        QFETCH(QPoint, expected);
        QCOMPARE(ow::cell_at_pixel(pos, c), expected);
    }

    // The start cell is left out and the end cell included, so a drag continued from its last cell
    // does not visit that cell twice, and a move within one cell gives an empty list. The length
    // is the larger of the two distances: (10, 2) to (12, 8) takes 6 steps.
    void cells_between_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("expected");
        QTest::newRow("same cell") << QPoint(4, 4) << QPoint(4, 4) << QList<QPoint>{};
        QTest::newRow("neighbour") << QPoint(4, 4) << QPoint(5, 4) << QList<QPoint>{{5, 4}};
        QTest::newRow("diagonal neighbour") << QPoint(4, 4) << QPoint(3, 5) << QList<QPoint>{{3, 5}};
        // Starts at x = 1 because the start cell (0, 7) is not part of the result.
        QTest::newRow("across a row") << QPoint(0, 7) << QPoint(27, 7) << [] {
            QList<QPoint> row;
            for (int x = 1; x <= 27; ++x)
                row << QPoint(x, 7);
            return row;
        }();
        QTest::newRow("leftwards") << QPoint(9, 2) << QPoint(5, 2) << QList<QPoint>{{8, 2}, {7, 2}, {6, 2}, {5, 2}};
        QTest::newRow("down a column") << QPoint(3, 0) << QPoint(3, 3) << QList<QPoint>{{3, 1}, {3, 2}, {3, 3}};
        QTest::newRow("diagonal") << QPoint(2, 2) << QPoint(6, 6) << QList<QPoint>{{3, 3}, {4, 4}, {5, 5}, {6, 6}};
        QTest::newRow("other diagonal") << QPoint(6, 1) << QPoint(3, 4) << QList<QPoint>{{5, 2}, {4, 3}, {3, 4}};
        // One cell per column; the row changes half way (rounded upwards).
        QTest::newRow("shallow") << QPoint(0, 0) << QPoint(4, 1) << QList<QPoint>{{1, 0}, {2, 1}, {3, 1}, {4, 1}};
        // Halves round upwards in this direction too: at x = 2 the exact row is 0.5 and becomes 1,
        // as on the way out. Rounding that depended on direction would make a stroke and its
        // return paint different cells.
        QTest::newRow("shallow back") << QPoint(4, 1) << QPoint(0, 0) << QList<QPoint>{{3, 1}, {2, 1}, {1, 0}, {0, 0}};
        QTest::newRow("steep") << QPoint(10, 2) << QPoint(12, 8)
                               << QList<QPoint>{{10, 3}, {11, 4}, {11, 5}, {11, 6}, {12, 7}, {12, 8}};
    }
    void cells_between()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, expected);
        const std::vector<QPoint> cells = ow::cells_between(from, to);
        // Copied into a QList because QCOMPARE needs both sides in the type of the expected
        // column.
        QCOMPARE(QList<QPoint>(cells.begin(), cells.end()), expected);

        // Each cell touches the one before it, edge or corner: no gaps.
        QPoint previous = from;
        for (const QPoint &cell : cells) {
            QVERIFY(std::abs(cell.x() - previous.x()) <= 1 && std::abs(cell.y() - previous.y()) <= 1);
            previous = cell;
        }
        // The line back passes the same cells.
        const std::vector<QPoint> back = ow::cells_between(to, from);
        QCOMPARE(back.size(), cells.size());
        // Each list omits its own start, so only the cells between the two ends are in both. For
        // (2, 2) to (6, 6), back is (5, 5), (4, 4), (3, 3), (2, 2), and back[2] matches cells[0] =
        // (3, 3). The bound is written i + 1 < size because size - 1 would wrap round for an empty
        // list.
        for (size_t i = 0; i + 1 < cells.size(); ++i)
            QCOMPARE(back[cells.size() - 2 - i], cells[i]);
    }

    // On a screen of any ratio each device pixel shows exactly one board
    // pixel, the one a press there reads: the last whose edge lies at or
    // before it. Whole ratios make square blocks of board pixels.
    void device_pixels_data()
    {
        // Row values for this column must be doubles: 1.0 and not 1, since Qt Test checks each
        // value's type against its column.
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("line");
        QTest::newRow("100 %") << 1.0 << 1;
        QTest::newRow("110 %") << 1.1 << 1;
        QTest::newRow("125 %") << 1.25 << 1;
        QTest::newRow("150 %") << 1.5 << 2;
        QTest::newRow("175 %") << 1.75 << 2;
        QTest::newRow("200 %") << 2.0 << 2;
        QTest::newRow("250 %") << 2.5 << 3;
        QTest::newRow("300 %") << 3.0 << 3;
        QTest::newRow("75 %") << 0.75 << 1;
        // A painter that shrinks the board, below half: lines stay a pixel wide.
        QTest::newRow("40 %") << 0.4 << 1;
    }
    void device_pixels()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, line);
        QCOMPARE(ow::device_line_width(ratio), line);
        QCOMPARE(ow::device_edge(0, ratio), 0);
        const int whole = int(ratio);
        // Edges may coincide but never go backwards. At a ratio of 0.4, board pixels 0 and 1 both
        // have their edge at device pixel 0 (0.4 rounds to 0), so pixel 0 gets no device pixel and
        // device pixel 0 belongs to pixel 1. That is why the comparison is <= and not <.
        for (int x = -60; x < 1200; ++x) {
            QVERIFY(ow::device_edge(x, ratio) <= ow::device_edge(x + 1, ratio));
            if (whole == ratio)
                QCOMPARE(ow::device_edge(x, ratio), whole * x);
        }
        // The two checks put q between the edge of x and the next edge; as edges never decrease,
        // only one x can satisfy both. The range runs from -50 to 1150 so that every edge it
        // touches lies inside the stretch whose order was checked above.
        for (int q = ow::device_edge(-50, ratio); q < ow::device_edge(1150, ratio); ++q) {
            const int x = ow::board_pixel_of_device(q, ratio);
            QVERIFY(ow::device_edge(x, ratio) <= q);
            QVERIFY(q < ow::device_edge(x + 1, ratio));
        }
    }

    // The board pixel under a pointer on a device pixel of the window, the
    // board standing under a menu bar 19 logical pixels high: the pointer
    // arrives as the device pixel divided by the ratio, as the toolkit
    // reports it, and the board begins on the device row its corner
    // rounds to (29 at 150 % for 28.5, 33 at 175 % for 33.25).
    void board_pixel_at_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("device");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("100 %") << 1.0 << QPoint(37, 52) << QPoint(37, 33);
        // Positions outside the board are not clamped: a negative result tells the caller that the
        // pointer is above it.
        QTest::newRow("100 %, above the board") << 1.0 << QPoint(37, 18) << QPoint(37, -1);
        // Device (39, 57) is cell (0, 0)'s last column; rounding the
        // pointer to whole logical pixels made it (1, 0).
        QTest::newRow("200 %, a cell's last device column") << 2.0 << QPoint(39, 57) << QPoint(19, 9);
        QTest::newRow("200 %, a cell's last device row") << 2.0 << QPoint(559, 377) << QPoint(279, 169);
        QTest::newRow("200 %, the board's last device column") << 2.0 << QPoint(1119, 100) << QPoint(559, 31);
        QTest::newRow("200 %, the board's first device row") << 2.0 << QPoint(0, 38) << QPoint(0, 0);
        // Device row 37 is one above the board's first row, 38. Halving -1 with truncation would
        // give 0 and turn a point on the menu bar into the board's top row, so the result has to
        // round downwards.
        QTest::newRow("200 %, the menu bar's last device row") << 2.0 << QPoint(0, 37) << QPoint(0, -1);
        QTest::newRow("150 %, the board's first device row") << 1.5 << QPoint(45, 29) << QPoint(30, 0);
        // The board starts at device row 29, so row 58 is its row 29. Board pixel 19 has its edge
        // there (28.5 rounds to 29) and pixel 20 begins at 30, hence 19.
        QTest::newRow("150 %, a cell's last device row") << 1.5 << QPoint(44, 58) << QPoint(29, 19);
        QTest::newRow("150 %, the next cell's first") << 1.5 << QPoint(45, 59) << QPoint(30, 20);
        QTest::newRow("150 %, the menu bar's last device row") << 1.5 << QPoint(45, 28) << QPoint(30, -1);
        QTest::newRow("175 %, the board's first device row") << 1.75 << QPoint(35, 33) << QPoint(20, 0);
        QTest::newRow("175 %, a cell's last device row") << 1.75 << QPoint(34, 67) << QPoint(19, 19);
        QTest::newRow("175 %, the menu bar's last device row") << 1.75 << QPoint(34, 32) << QPoint(19, -1);
        // 61 / 1.75 * 1.75 falls a rounding error short of 61.
        QTest::newRow("175 %, a row divided and multiplied back") << 1.75 << QPoint(0, 61) << QPoint(0, 16);
        QTest::newRow("125 %, the board's first device row") << 1.25 << QPoint(24, 24) << QPoint(19, 0);
        QTest::newRow("125 %, a cell's last device row") << 1.25 << QPoint(25, 48) << QPoint(20, 19);
        QTest::newRow("125 %, the next cell's first") << 1.25 << QPoint(25, 49) << QPoint(20, 20);
    }
    void board_pixel_at()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPoint, device);
        QFETCH(QPoint, expected);
        // Divided in floating point, since the fraction is what tells apart two device pixels
        // within one logical pixel: 39 / 2 = 19.5.
        const QPointF window_pos = QPointF(device) / ratio;
        QCOMPARE(ow::board_pixel_at(window_pos, QPoint(0, 19), ratio), expected);
    }

    // Wayland reports pointer positions in 1/256 of a logical pixel: a
    // position inside a device pixel reads that pixel, however close to its
    // edge.
    void board_pixel_at_fractions_data()
    {
        QTest::addColumn<QPointF>("window_pos");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("inside") << QPointF(10.25, 30.75) << QPoint(10, 11);
        // At a ratio of 2 this is 1/128 of a device pixel before the edge: x is about 21.99 and
        // must read device pixel 21, board pixel 10. Any tolerance for rounding errors in the
        // conversion therefore has to be smaller than that step.
        QTest::newRow("just before an edge") << QPointF(11 - 1.0 / 256, 29 - 1.0 / 256) << QPoint(10, 9);
        QTest::newRow("on an edge") << QPointF(11, 29) << QPoint(11, 10);
        // A tiny negative x must go down to device pixel -1, not to 0, or the pointer would count
        // as being on the board.
        QTest::newRow("left of the board") << QPointF(-1.0 / 256, 40.0) << QPoint(-1, 21);
    }
    void board_pixel_at_fractions()
    {
        QFETCH(QPointF, window_pos);
        QFETCH(QPoint, expected);
        QCOMPARE(ow::board_pixel_at(window_pos, QPoint(0, 19), 2.0), expected);
    }
};

// Runs with a QCoreApplication only, so these tests need no display; a test that creates a widget
// or a pixmap cannot go here.
QTEST_GUILESS_MAIN(TestBoardGeometry)
#include "test_board_geometry.moc"
