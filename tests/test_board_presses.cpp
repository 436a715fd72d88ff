// Single presses on the board: choosing from the palette, editing one cell,
// keys, and what a press does to the window's saved flag.

#include "level_widget.h"
#include "board_fixtures.h"
#include "level_fixtures.h"

#include "board_geometry.h"
#include "level_state.h"
#include "level_text.h"
#include "main_window.h"
#include "prefs.h"
#include "scripted_dialogs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

using namespace ow;
Q_DECLARE_METATYPE(ow::CellType)

class TestBoardPresses : public QObject, protected BoardFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { _init_pictures(); }

    void init() { _init_board(); }

    void cleanup() { _cleanup_board(); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    void keys_are_swallowed()
    {
        // A key the board takes must not reach the window around it.
        struct KeyCounter : QWidget {
            int keys = 0;
            void keyPressEvent(QKeyEvent *) override { ++keys; }
        } parent;
        auto *board = new LevelWidget(_pictures, &parent);
        for (int key : {Qt::Key_Delete, Qt::Key_A, Qt::Key_Escape, Qt::Key_Left}) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(board, &event);
            QVERIFY(event.isAccepted());
        }
        QCOMPARE(parent.keys, 0);
    }

    // ---- palette and single presses ----

    void palette_press_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<CellType>("expected");
        const CellType unchanged = CellType::CANDY; // selected before each press
        QTest::newRow("c20 slot 0") << 20 << QPoint(15, 405) << CellType::BAR;
        QTest::newRow("c20 slot 0 gap") << 20 << QPoint(39, 405) << CellType::BAR;
        QTest::newRow("c20 slot 1") << 20 << QPoint(40, 405) << CellType::BRICK;
        QTest::newRow("c20 slot 15") << 20 << QPoint(489, 405) << CellType::ERASER;
        QTest::newRow("c20 left of slot 0") << 20 << QPoint(5, 405) << unchanged;
        QTest::newRow("c20 right of slot 15") << 20 << QPoint(490, 405) << unchanged;
        QTest::newRow("c20 further right") << 20 << QPoint(495, 405) << unchanged;
        QTest::newRow("c20 lower half") << 20 << QPoint(15, 439) << CellType::BAR;
        QTest::newRow("c20 key first row") << 20 << QPoint(15, 400) << unchanged;
        QTest::newRow("c20 key second row") << 20 << QPoint(15, 401) << CellType::BAR;
        QTest::newRow("c20 same again") << 20 << QPoint(225, 405) << CellType::CANDY;
        QTest::newRow("c40 slot 0") << 40 << QPoint(30, 805) << CellType::BAR;
        QTest::newRow("c40 slot 1") << 40 << QPoint(80, 805) << CellType::BRICK;
        QTest::newRow("c40 slot 15") << 40 << QPoint(979, 805) << CellType::ERASER;
        QTest::newRow("c40 right of slot 15") << 40 << QPoint(980, 805) << unchanged;
        QTest::newRow("c40 left of slot 0") << 40 << QPoint(19, 805) << unchanged;
        QTest::newRow("c40 key first row") << 40 << QPoint(30, 800) << unchanged;
        QTest::newRow("c40 key second row") << 40 << QPoint(30, 801) << CellType::BAR;
    }
    void palette_press()
    {
        QFETCH(int, c);
        QFETCH(QPoint, pos);
        QFETCH(CellType, expected);
        prefs::set_cell_size(c);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::CANDY);
        const Grid before = grid();
        press(board, pos);
        QCOMPARE(current_cell_type(), expected);
        // Never an edit, never unsaved, never a drag.
        move_held(board, centre(3, 3, c));
        move_held(board, centre(4, 3, c));
        release(board, centre(4, 3, c));
        QCOMPARE(grid(), before);
        QCOMPARE(_modified, 0);
    }

    void grid_press_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edited_x"); // -1: nothing happens
        QTest::addColumn<int>("edited_y");
        QTest::newRow("top left") << QPoint(0, 0) << 0 << 0;
        QTest::newRow("inside a cell") << QPoint(65, 47) << 3 << 2;
        QTest::newRow("bottom right") << QPoint(559, 379) << 27 << 18;
        QTest::newRow("gap first row") << QPoint(65, 380) << 3 << 18;
        QTest::newRow("gap second row") << QPoint(65, 381) << -1 << -1;
        QTest::newRow("gap last row") << QPoint(65, 399) << -1 << -1;
        QTest::newRow("key first row") << QPoint(65, 400) << -1 << -1;
        QTest::newRow("door") << QPoint(205, 205) << -1 << -1;
        QTest::newRow("bear") << QPoint(285, 215) << -1 << -1;
    }
    void grid_press()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, edited_x);
        QFETCH(int, edited_y);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        Grid expected = grid();
        if (edited_x >= 0)
            expected[edited_x][edited_y] = CellType::BRICK;
        press(board, pos);
        QCOMPARE(grid(), expected);
        QCOMPARE(_modified, edited_x >= 0 ? 1 : 0);
        QCOMPARE(current_cell_type(), CellType::BRICK);
    }

    void double_click_toggles_twice()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        // Through the window, as the platform delivers it: the second press
        // of a double click reaches the board as a double-click event.
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QTest::mouseDClick(board.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre(4, 4));
        QCOMPARE(cell_at(4, 4), CellType::EMPTY);
        QCOMPARE(_modified, 2);
    }

    void press_at_limit_still_counts_as_edit()
    {
        load_rows({QString(28, QLatin1Char('E')), QString(22, QLatin1Char('E'))});
        QCOMPARE(counters().bunny_count, 50);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BUNNY);
        press(board, centre(5, 5));
        QCOMPARE(cell_at(5, 5), CellType::EMPTY);
        QCOMPARE(_modified, 1);
    }

    // ---- in the window ----

    void window_unsaved_after_edit_only()
    {
        MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
        LevelWidget *board = window.level_widget();
        QVERIFY(board);
        QVERIFY(window.is_saved());
        press(*board, QPoint(225, 405));
        release(*board, QPoint(225, 405));
        QCOMPARE(current_cell_type(), CellType::CANDY);
        QVERIFY(window.is_saved());
        press(*board, QPoint(205, 205)); // the door
        QVERIFY(window.is_saved());
        press(*board, centre(3, 3));
        QCOMPARE(cell_at(3, 3), CellType::CANDY);
        QVERIFY(!window.is_saved());
    }

    void window_saved_after_press_on_bear()
    {
        MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
        LevelWidget *board = window.level_widget();
        set_current_cell_type(CellType::BRICK);
        // A press on the bear neither edits nor starts a drag to follow.
        press(*board, centre(14, 10));
        move_held(*board, centre(15, 10));
        QVERIFY(window.is_saved());
        QCOMPARE(cell_at(15, 10), CellType::EMPTY);
    }

    // A press the toolkit hands the board on a pixel that shows none of it
    // (the rounding on a dense screen can give it the last device row of
    // the widget above) is not the board's: it goes on to the window.
    void press_beside_the_board_goes_on_to_the_window()
    {
        CountingWindow window;
        auto *board = new LevelWidget(_pictures, &window);
        board->move(0, 10);
        window.resize(board->width(), board->height() + 10);
        board->take_edge_presses_from_window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QByteArray level = _encode_level();
        press(*board, QPoint(30, -1));
        QCOMPARE(window.received, QList<QEvent::Type>{QEvent::MouseButtonPress});
        QCOMPARE(_encode_level(), level);
    }
};

QTEST_MAIN(TestBoardPresses)
#include "test_board_presses.moc"
