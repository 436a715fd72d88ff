// Drags on the board: which cells a moving pointer paints, fast or slow,
// with one button or two, and where the limits stop it.

#include "level_widget.h"
#include "board_fixtures.h"
#include "level_fixtures.h"

#include "board_geometry.h"
#include "level_state.h"
#include "level_text.h"
#include "prefs.h"

#include <QApplication>
#include <QList>
#include <QTest>
#include <QWidget>

using namespace ow;
Q_DECLARE_METATYPE(ow::CellType)
Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

// The starting level's row with the door at (10, 10) and the bear at (14, 10).
const QString DOOR_AND_BEAR = QStringLiteral("          D   P");

// A board in a CountingWindow with room beside it, taking the presses the
// window gets on its edge as a dense screen's rounding hands them over.
struct BoardInWindow {
    CountingWindow window;
    LevelWidget *board;

    explicit BoardInWindow(const QString &pictures) : board(new LevelWidget(pictures, &window))
    {
        window.resize(board->width() + 100, board->height());
        board->take_edge_presses_from_window();
        window.show();
    }
};

} // namespace

class TestBoardDrags : public QObject, protected BoardFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { _init_pictures(); }

    void init() { _init_board(); }

    void cleanup() { _cleanup_board(); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    // ---- drags ----

    void drag_paints_bricks_along_a_row()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(2, 5));
        drag_along_row(board, 2, 9, 5);
        release(board, centre(9, 5));
        for (int x = 2; x <= 9; ++x)
            QCOMPARE(cell_at(x, 5), CellType::BRICK);
        QCOMPARE(count_cells(CellType::BRICK), 8);
        QCOMPARE(_modified, 8); // one press and seven painted cells
        // Released: moving on paints nothing.
        move_held(board, centre(10, 5));
        QCOMPARE(cell_at(10, 5), CellType::EMPTY);
    }

    void drag_over_same_type_keeps_it()
    {
        load_rows({QString(), QString(), QStringLiteral("   ***")});
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(2, 2));
        drag_along_row(board, 2, 6, 2);
        for (int x = 2; x <= 6; ++x)
            QCOMPARE(cell_at(x, 2), CellType::BRICK);
        QCOMPARE(_modified, 5);
    }

    void drag_that_began_by_clearing_erases()
    {
        //                            01234567890123
        load_rows({QString(), QStringLiteral("  *G@E D>#|-12"), QString(), QString(), QString(), QString(), QString(),
                   QString(), QString(), QString(), QStringLiteral("              P")});
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(2, 1));
        QCOMPARE(cell_at(2, 1), CellType::EMPTY);
        drag_along_row(board, 2, 13, 1);
        for (int x = 2; x <= 13; ++x)
            QCOMPARE(cell_at(x, 1), x == 7 ? CellType::DOOR : CellType::EMPTY);
        QCOMPARE(counters().bunny_count, 0);
        QCOMPARE(counters().crate_count, 0);
        QCOMPARE(counters().moving_brick_count, 0);
        QCOMPARE(cell_at(14, 10), CellType::BEAR);
        QCOMPARE(_modified, 11); // the press and the ten cells other than the door
    }

    void bear_follows_the_pointer()
    {
        load_cells({{QPoint(5, 3), CellType::DOOR},
                    {QPoint(6, 3), CellType::CRATE},
                    {QPoint(4, 3), CellType::SCARED_BUNNY},
                    {QPoint(14, 10), CellType::BEAR}});
        QCOMPARE(counters().crate_count, 1);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BEAR);
        press(board, centre(3, 3));
        QCOMPARE(cell_at(3, 3), CellType::BEAR);
        QCOMPARE(cell_at(14, 10), CellType::EMPTY);
        drag_along_row(board, 3, 8, 3);
        release(board, centre(8, 3));
        QCOMPARE(count_cells(CellType::BEAR), 1);
        QCOMPARE(cell_at(8, 3), CellType::BEAR);
        QCOMPARE(cell_at(5, 3), CellType::DOOR);
        for (int x : {3, 4, 6, 7})
            QCOMPARE(cell_at(x, 3), CellType::EMPTY);
        QCOMPARE(counters().crate_count, 0);
        QCOMPARE(counters().bunny_count, 0);
    }

    void door_follows_the_pointer_and_skips_the_bear()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::DOOR);
        press(board, centre(12, 10));
        drag_along_row(board, 12, 16, 10);
        QCOMPARE(count_cells(CellType::DOOR), 1);
        QCOMPARE(cell_at(16, 10), CellType::DOOR);
        QCOMPARE(cell_at(14, 10), CellType::BEAR);
    }

    void crate_limit_stops_the_drag()
    {
        QStringList rows;
        for (int y = 0; y < 3; ++y)
            rows << QString(y < 2 ? 20 : 5, QLatin1Char('@'));
        load_rows(rows);
        QCOMPARE(counters().crate_count, 45);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::CRATE);
        press(board, centre(2, 6));
        drag_along_row(board, 2, 11, 6);
        for (int x = 2; x <= 6; ++x)
            QCOMPARE(cell_at(x, 6), CellType::CRATE);
        for (int x = 7; x <= 11; ++x)
            QCOMPARE(cell_at(x, 6), CellType::EMPTY);
        QCOMPARE(counters().crate_count, 50);
        QCOMPARE(_modified, 5); // refused cells are not reported
    }

    void bunny_drag_at_the_limit()
    {
        // 48 bunnies and 2 smart ones: exactly at the limit.
        load_rows({QString(28, QLatin1Char('E')), QString(20, QLatin1Char('E')) + QLatin1Char('2'), QString(),
                   QString(), QStringLiteral("      @@2@")});
        QCOMPARE(counters().bunny_count, MAX_BUNNIES);
        QCOMPARE(counters().crate_count, 3);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BUNNY);
        press(board, centre(5, 4));
        QCOMPARE(cell_at(5, 4), CellType::EMPTY);
        QCOMPARE(_modified, 1);
        drag_along_row(board, 5, 10, 4);
        QCOMPARE(cell_at(6, 4), CellType::CRATE);
        QCOMPARE(cell_at(7, 4), CellType::CRATE);
        QCOMPARE(cell_at(8, 4), CellType::BUNNY);
        QCOMPARE(cell_at(9, 4), CellType::CRATE);
        QCOMPARE(cell_at(10, 4), CellType::EMPTY);
        QCOMPARE(counters().bunny_count, 50);
        QCOMPARE(counters().crate_count, 3);
        QCOMPARE(_modified, 2);
    }

    void drag_outside_paints_edge_cells()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::LADDER);
        press(board, centre(1, 17));
        move_held(board, QPoint(-5, 500));
        QCOMPARE(cell_at(0, 18), CellType::LADDER);
        move_held(board, QPoint(600, -30));
        QCOMPARE(cell_at(27, 0), CellType::LADDER);
        // Far off to the top left: the whole top row, on the way to (0, 0).
        move_held(board, QPoint(-3000, -3000));
        for (int x = 0; x < GRID_WIDTH; ++x)
            QCOMPARE(cell_at(x, 0), CellType::LADDER);
        QCOMPARE(cell_at(0, 1), CellType::EMPTY);
    }

    void second_button_on_palette_keeps_the_drag()
    {
        load_cells(
            {{QPoint(20, 15), CellType::CANDY}, {QPoint(10, 10), CellType::DOOR}, {QPoint(14, 10), CellType::BEAR}});
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BEAR);
        press(board, centre(3, 3));
        press(board, QPoint(225, 405), Qt::RightButton, Qt::LeftButton);
        QCOMPARE(current_cell_type(), CellType::CANDY);
        const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
        move_held(board, centre(4, 3), both);
        move_held(board, centre(5, 3), both);
        QCOMPARE(count_cells(CellType::BEAR), 1);
        QCOMPARE(cell_at(5, 3), CellType::BEAR);
        QCOMPARE(cell_at(20, 15), CellType::CANDY);
        QCOMPARE(count_cells(CellType::CANDY), 1);

        // Releasing either button ends the drag, even with the other held.
        release(board, centre(5, 3), Qt::RightButton, Qt::LeftButton);
        move_held(board, centre(6, 3), Qt::LeftButton);
        QCOMPARE(cell_at(5, 3), CellType::BEAR);
        QCOMPARE(cell_at(6, 3), CellType::EMPTY);
    }

    void second_button_on_grid_restarts_the_drag()
    {
        load_rows({QString(), QString(), QStringLiteral("      *")});
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(2, 2));
        move_held(board, centre(3, 2));
        // A press on a brick toggles it away; the drag now erases.
        press(board, centre(6, 2), Qt::RightButton, Qt::LeftButton);
        QCOMPARE(cell_at(6, 2), CellType::EMPTY);
        move_held(board, centre(3, 2), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(cell_at(3, 2), CellType::EMPTY);
        QCOMPARE(cell_at(2, 2), CellType::BRICK);
    }

    void press_on_door_does_not_stop_drag()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(8, 10));
        press(board, centre(10, 10), Qt::RightButton, Qt::LeftButton);
        QCOMPARE(cell_at(10, 10), CellType::DOOR);
        move_held(board, centre(8, 11), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(cell_at(8, 11), CellType::BRICK);
        QCOMPARE(_modified, 2);
    }

    // The release that ends a drag can go elsewhere: to a menu or a modal
    // box opened from the keyboard while the button was held. What comes
    // next ends that drag, so moving on paints nothing: a press with only its
    // own button held (whatever it lands on), or the box taking the mouse.
    void lost_release_ends_the_drag_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<CellType>("selected");
        QTest::newRow("palette press") << QStringLiteral("palette press") << CellType::CANDY;
        QTest::newRow("press in the gap") << QStringLiteral("gap press") << CellType::BRICK;
        QTest::newRow("press on the door") << QStringLiteral("door press") << CellType::BRICK;
        QTest::newRow("another button alone on the palette") << QStringLiteral("right press") << CellType::CANDY;
        QTest::newRow("modal box") << QStringLiteral("modal box") << CellType::BRICK;
    }

    void lost_release_ends_the_drag()
    {
        QFETCH(QString, then);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(2, 2));
        move_held(board, centre(4, 2));
        const QByteArray level = _encode_level();
        QCOMPARE(_modified, 3);

        // No release reaches the board.
        Qt::MouseButtons held = Qt::LeftButton;
        if (then == QStringLiteral("palette press")) {
            press(board, QPoint(225, 405));
        } else if (then == QStringLiteral("gap press")) {
            press(board, QPoint(100, 390));
        } else if (then == QStringLiteral("door press")) {
            press(board, centre(10, 10));
        } else if (then == QStringLiteral("right press")) {
            press(board, QPoint(225, 405), Qt::RightButton, Qt::NoButton);
            held = Qt::RightButton;
        } else {
            // Opened and closed again by keys, the button still held.
            board.show();
            QWidget box;
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QCOMPARE(QApplication::activeModalWidget(), &box);
            box.close();
        }
        move_held(board, centre(6, 7), held);
        move_held(board, centre(9, 12), held);
        release(board, centre(9, 12));
        QCOMPARE(_encode_level(), level);
        QCOMPARE(_modified, 3);
        QTEST(current_cell_type(), "selected");
    }

    void blocked_cell_is_not_visited()
    {
        // Into the door and back out to the cell before it: that cell was the
        // last one visited, so it is not painted again.
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(9, 10));
        move_held(board, centre(10, 10));
        move_held(board, centre(9, 10));
        QCOMPARE(_modified, 1);
    }

    // A pointer moved fast reports only a few positions; every cell on the
    // line between two of them is painted, in order, by the rules of a step.
    void fast_drag_paints_every_cell_data()
    {
        QTest::addColumn<CellType>("selected");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QList<QPoint>>("cells"); // the press, then one movement each
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("modified");
        const QString empty;
        QStringList start;
        for (int y = 0; y < 10; ++y)
            start << empty;
        start << DOOR_AND_BEAR;

        QStringList row = start;
        row[5] = QLatin1Char(' ') + QString(26, QLatin1Char('*'));
        QTest::newRow("across a row") << CellType::BRICK << start << QList<QPoint>{{1, 5}, {26, 5}} << row << 26;

        QStringList door = start;
        door[10] = QStringLiteral("       ***D***P");
        QTest::newRow("past the door onto the bear")
            << CellType::BRICK << start << QList<QPoint>{{7, 10}, {14, 10}} << door << 6;

        QStringList diagonal = start;
        for (int k = 2; k <= 7; ++k)
            diagonal[k] = QString(k, QLatin1Char(' ')) + QLatin1Char('|');
        QTest::newRow("diagonal") << CellType::LADDER << start << QList<QPoint>{{2, 2}, {7, 7}} << diagonal << 6;

        // The bear follows the pointer out and back, clearing the crates it
        // passes, and ends where the drag began.
        QStringList crates = start;
        crates[3] = QStringLiteral("    @@@@@@");
        QStringList bear_back = start;
        bear_back[3] = QStringLiteral("   P");
        bear_back[10] = QStringLiteral("          D");
        QTest::newRow("out and back onto the start")
            << CellType::BEAR << crates << QList<QPoint>{{3, 3}, {9, 3}, {3, 3}} << bear_back << 13;

        // 45 crates: the line fills its first 5 cells and the limit refuses the rest.
        QStringList many = start;
        many[0] = QString(20, QLatin1Char('@'));
        many[1] = QString(20, QLatin1Char('@'));
        many[2] = QString(5, QLatin1Char('@'));
        QStringList limited = many;
        limited[6] = QStringLiteral("  @@@@@");
        QTest::newRow("up to the crate limit")
            << CellType::CRATE << many << QList<QPoint>{{2, 6}, {11, 6}} << limited << 5;
    }
    void fast_drag_paints_every_cell()
    {
        QFETCH(CellType, selected);
        QFETCH(QStringList, before);
        QFETCH(QList<QPoint>, cells);
        QFETCH(QStringList, after);
        QFETCH(int, modified);
        load_rows(before);
        LevelWidget board(_pictures);
        set_current_cell_type(selected);
        drag_through(board, cells);
        QCOMPARE(QString::fromUtf8(_encode_level()), level_text(after));
        const Counters counted = count_objects(grid());
        QCOMPARE(counters().bunny_count, counted.bunny_count);
        QCOMPARE(counters().crate_count, counted.crate_count);
        QCOMPARE(counters().moving_brick_count, counted.moving_brick_count);
        QCOMPARE(_modified, modified);
    }

    void each_step_of_a_fast_drag_is_whole()
    {
        // What the level server would copy after each step: the bear moves
        // one cell at a time and is never doubled or missing.
        QList<QPoint> bears;
        set_on_modified([&bears] {
            const Grid copy = copy_grid();
            QCOMPARE(count_cells(copy, CellType::BEAR), 1);
            for (int x = 0; x < GRID_WIDTH; ++x)
                for (int y = 0; y < GRID_HEIGHT; ++y)
                    if (copy[x][y] == CellType::BEAR)
                        bears << QPoint(x, y);
        });
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BEAR);
        drag_through(board, {{2, 3}, {6, 3}, {4, 5}});
        QCOMPARE(bears, (QList<QPoint>{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {5, 4}, {4, 5}}));
    }

    // The board takes from its window only what lies on the board: a drag
    // on the window's own part beside it reaches the window whole, press,
    // movement and release, and edits nothing.
    void window_keeps_its_own_drags()
    {
        BoardInWindow shown(_pictures);
        CountingWindow &window = shown.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QByteArray level = _encode_level();
        const QPoint beside(shown.board->width() + 50, 40);
        press(window, beside);
        move_held(window, beside + QPoint(10, 10));
        release(window, beside + QPoint(10, 10));
        QCOMPARE(window.received,
                 (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}));
        QCOMPARE(_encode_level(), level);
        QCOMPARE(_modified, 0);
    }

    // What the window receives on the board (a dense screen's rounding hands
    // it the board's last device pixels) is the board's alone: the drag
    // paints as on the board itself and the window sees none of it.
    void window_passes_on_drags_over_the_board()
    {
        BoardInWindow shown(_pictures);
        CountingWindow &window = shown.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        set_current_cell_type(CellType::BRICK);
        press(window, centre(2, 5));
        move_held(window, centre(4, 5));
        release(window, centre(4, 5));
        // With two buttons, until the last of them is up.
        press(window, centre(8, 5));
        press(window, centre(8, 5), Qt::RightButton, Qt::LeftButton);
        release(window, centre(8, 5), Qt::RightButton, Qt::LeftButton);
        move_held(window, centre(9, 5));
        release(window, centre(9, 5));
        QCOMPARE(window.received, QList<QEvent::Type>{});
        for (int x = 2; x <= 4; ++x)
            QCOMPARE(cell_at(x, 5), CellType::BRICK);
        QCOMPARE(_modified, 5); // three cells, then a press with each button
    }
};

QTEST_MAIN(TestBoardDrags)
#include "test_board_drags.moc"
