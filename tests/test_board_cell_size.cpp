// The board's cell size: sizes it cannot use, the largest it can, and how a
// board keeps its size while the stored one changes under it.

#include "level_widget.h"
#include "board_fixtures.h"
#include "level_fixtures.h"

#include "board_geometry.h"
#include "level_state.h"
#include "level_text.h"
#include "main_window.h"
#include "menu_commands.h"
#include "scripted_dialogs.h"
#include "prefs.h"

#include <QImage>
#include <QTest>

#include <memory>

using namespace ow;
Q_DECLARE_METATYPE(ow::CellType)

class TestBoardCellSize : public QObject, protected BoardFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { _init_pictures(); }

    void init() { _init_board(); }

    void cleanup() { _cleanup_board(); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    // ---- unusable cell sizes ----

    void unusable_cell_size_data()
    {
        QTest::addColumn<int>("c");
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -20;
        // The largest usable size is 98, whose board fits a 3840 x 2160 screen.
        QTest::newRow("just past the largest") << 99;
        QTest::newRow("980") << 980;
        QTest::newRow("100000") << 100000;
        QTest::newRow("huge") << 2000000000;
    }
    void unusable_cell_size()
    {
        // Nothing to draw and nothing to press: the mouse is ignored rather
        // than divided by the size.
        QFETCH(int, c);
        prefs::set_cell_size(c);
        LevelWidget board(_pictures);
        QCOMPARE(board.size(), QSize(0, 0));
        QCOMPARE(board.maximumSize(), QSize(0, 0));
        set_current_cell_type(CellType::BRICK);
        const Grid before = grid();
        press(board, QPoint(15, 405));
        press(board, centre(2, 2));
        move_held(board, centre(3, 2));
        release(board, centre(3, 2));
        QCOMPARE(grid(), before);
        QCOMPARE(current_cell_type(), CellType::BRICK);
        QCOMPARE(_modified, 0);
    }

    // A drag under way when the board is given a size it cannot use goes no
    // further: the mouse is ignored rather than divided by the size.
    void unusable_cell_size_mid_drag_data() { unusable_cell_size_data(); }
    void unusable_cell_size_mid_drag()
    {
        QFETCH(int, c);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(2, 2));
        move_held(board, centre(3, 2));
        const Grid before = grid();
        board.set_cell_size(c);
        move_held(board, centre(5, 2));
        release(board, centre(5, 2));
        QCOMPARE(grid(), before);
        QCOMPARE(_modified, 2);
    }

    void largest_cell_size_is_usable()
    {
        prefs::set_cell_size(98);
        LevelWidget board(_pictures);
        QCOMPARE(board.size(), QSize(2744, 2156));
        set_current_cell_type(CellType::BRICK);
        press(board, centre(27, 18, 98));
        QCOMPARE(cell_at(27, 18), CellType::BRICK);
    }

    // Another editor sharing the settings store may write any size; a board
    // keeps drawing and reading the mouse at the size it was built with.
    void board_keeps_its_cell_size_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("40") << 40;
        QTest::newRow("0") << 0;
        QTest::newRow("980") << 980;
    }
    void board_keeps_its_cell_size()
    {
        QFETCH(int, stored);
        LevelWidget board(_pictures);
        const QImage at_20 = render_board(board);
        set_current_cell_type(CellType::BRICK);
        press(board, centre(2, 2));
        prefs::set_cell_size(stored);
        move_held(board, centre(5, 2));
        press(board, centre(7, 7), Qt::RightButton, Qt::LeftButton);
        release(board, centre(7, 7));
        press(board, QPoint(225, 405));
        QCOMPARE(board.size(), QSize(560, 440));
        for (int x = 2; x <= 5; ++x)
            QCOMPARE(cell_at(x, 2), CellType::BRICK);
        QCOMPARE(cell_at(7, 7), CellType::BRICK);
        QCOMPARE(count_cells(CellType::BRICK), 5);
        QCOMPARE(current_cell_type(), CellType::CANDY);
        init_grid();
        set_current_cell_type(CellType::BAR);
        QCOMPARE(render_board(board), at_20);
    }

    // ---- the window ----

    // Two editors over one settings store: A toggles to the big size, B then
    // saves, which reads the store. B's board still draws and takes presses
    // at the size it had.
    void two_windows_over_one_store()
    {
        MainWindow a(std::make_unique<ScriptedDialogs>(), 0);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        dialogs->file_answers.push_back(_dir.filePath(QStringLiteral("b.txt")));
        ScriptedDialogs *b_dialogs = dialogs.get();
        MainWindow b(std::move(dialogs), 0);
        LevelWidget &board_a = *a.level_widget();
        LevelWidget &board_b = *b.level_widget();
        const QImage b_before = render_board(board_b);

        QVERIFY(trigger_menu_item(a, QStringLiteral("Toggle Editor Size")));
        QCOMPARE(prefs::get_cell_size(), BIG_CELL_SIZE);
        QCOMPARE(board_a.size(), QSize(1120, 880));
        QVERIFY(trigger_menu_item(b, QStringLiteral("Save As\u2026")));
        QCOMPARE(b_dialogs->shown.size(), size_t(1));
        QVERIFY(b.is_saved());

        QCOMPARE(board_a.cell_size(), BIG_CELL_SIZE);
        QCOMPARE(board_b.cell_size(), DEFAULT_CELL_SIZE);
        QCOMPARE(board_b.size(), QSize(560, 440));
        QCOMPARE(render_board(board_b), b_before);
        set_current_cell_type(CellType::BRICK);
        press(board_b, centre(3, 3));
        move_held(board_b, centre(5, 3));
        release(board_b, centre(5, 3));
        press(board_b, QPoint(225, 405));
        QCOMPARE(current_cell_type(), CellType::CANDY);
        press(board_a, centre(6, 6, BIG_CELL_SIZE));
        QCOMPARE(cell_at(6, 6), CellType::CANDY);
        for (int x = 3; x <= 5; ++x)
            QCOMPARE(cell_at(x, 3), CellType::BRICK);
        QCOMPARE(count_cells(CellType::BRICK), 3);
    }

    // A hand-edited size past the largest, or none at all, leaves the window
    // with an empty board; Toggle Editor Size brings it back.
    void toggle_recovers_from_unusable_size_data()
    {
        QTest::addColumn<int>("c");
        QTest::newRow("0") << 0;
        QTest::newRow("just past the largest") << 99;
        QTest::newRow("980") << 980;
    }
    void toggle_recovers_from_unusable_size()
    {
        QFETCH(int, c);
        prefs::set_cell_size(c);
        MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
        LevelWidget &board = *window.level_widget();
        QCOMPARE(board.size(), QSize(0, 0));
        QVERIFY(trigger_menu_item(window, QStringLiteral("Toggle Editor Size")));
        QCOMPARE(prefs::get_cell_size(), DEFAULT_CELL_SIZE);
        QCOMPARE(board.cell_size(), DEFAULT_CELL_SIZE);
        QCOMPARE(board.size(), QSize(560, 440));
        set_current_cell_type(CellType::BRICK);
        press(board, centre(3, 3));
        QCOMPARE(cell_at(3, 3), CellType::BRICK);
        QCOMPARE(render_board(board).pixelColor(3, 190), RED);
    }
};

QTEST_MAIN(TestBoardCellSize)
#include "test_board_cell_size.moc"
