// The board inside the real window: the tile pictures it finds beside the
// program, what the screen shows after each Edit command, and what is left
// of the window once it is gone. This program runs from a folder of its own
// with the pictures in "images" beside it, as the installed editor has them
// (see CMakeLists.txt), and from a working folder without them.

#include "main_window.h"
#include "board_fixtures.h"
#include "level_fixtures.h"

#include "level_state.h"
#include "level_text.h"
#include "level_widget.h"
#include "menu_commands.h"
#include "prefs.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ow;

namespace {

// The grid rows of the board as the screen shows them: what the window last
// painted there, not what a paint would draw now.
QImage _grid_on_screen(MainWindow &window)
{
    LevelWidget &board = *window.level_widget();
    const QPoint at = board.mapTo(&window, QPoint(0, 0));
    const int c = board.cell_size();
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), GRID_WIDTH * c, GRID_HEIGHT * c)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The grid rows as a paint of the board would draw them now.
QImage _grid_drawn_now(LevelWidget &board)
{
    const int c = board.cell_size();
    return render_board(board).copy(0, 0, GRID_WIDTH * c, GRID_HEIGHT * c);
}

} // namespace

class TestBoardInWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _settings_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_settings_dir.isValid());
        prefs::init(_settings_dir.filePath(QStringLiteral("settings.ini")));
    }

    void init() { prefs::set_cell_size(DEFAULT_CELL_SIZE); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    void pictures_found_beside_the_program()
    {
        MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
        QCOMPARE(window.level_widget()->tiles().loaded_count(), int(CELL_IMAGE.size()));
    }

    // After each command, with nothing else happening, the screen comes to
    // show the new level (a command that changed the level but not the
    // screen would leave the old one there).
    void edit_commands_show_at_once_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item : {"Clear All", "Clear with blocks", "Clear with solid blocks", "Clear with ladders",
                                 "Clear with bars", "Toggle Editor Size"})
            QTest::newRow(item) << QString::fromLatin1(item);
    }

    void edit_commands_show_at_once()
    {
        QFETCH(QString, item);
        MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        LevelWidget &board = *window.level_widget();
        // A level unlike any the commands make.
        load_rows({QStringLiteral("G@E12|-*#><^v"), QString(), QStringLiteral("   P    D")});
        QTRY_COMPARE(_grid_on_screen(window), _grid_drawn_now(board));
        const QImage before = _grid_on_screen(window);

        QVERIFY(trigger_menu_item(window, item));
        QVERIFY(_grid_drawn_now(board) != before);
        QTRY_COMPARE(_grid_on_screen(window), _grid_drawn_now(board));
    }

    // The window's hook and its board's subscription go with it: a board
    // built later, edited by a press, must not call into the window that is
    // gone (AddressSanitizer, which the suite runs under, reports it).
    void destroyed_window_leaves_nothing_to_call()
    {
        {
            MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        init_grid();
        LevelWidget board(program_images_dir());
        set_current_cell_type(CellType::BRICK);
        press(board, centre(3, 3));
        release(board, centre(3, 3));
        QCOMPARE(cell_at(3, 3), CellType::BRICK);
    }
};

QTEST_MAIN(TestBoardInWindow)
#include "test_board_in_window.moc"
