// The Edit menu: the two board sizes, and resetting the level to the
// starting level or a filled one, with what each does to the unsaved flag.

#include "window_fixture.h"
#include "main_window.h"
#include "level_fixtures.h"
#include "level_state.h"
#include "level_text.h"
#include "level_widget.h"
#include "menu_commands.h"
#include "prefs.h"
#include "scripted_dialogs.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ow;
Q_DECLARE_METATYPE(ow::CellType)

namespace {

const QString TOGGLE = QStringLiteral("Toggle Editor Size");
const QString QUIT = QStringLiteral("Quit");

} // namespace

class TestEditCommands : public QObject, protected WindowFixture
{
    Q_OBJECT
private:
    QSize _board_size() const { return _window->level_widget()->size(); }

private Q_SLOTS:
    void initTestCase() { _init_settings(); }

    void init()
    {
        prefs::settings()->clear();
        _open_window();
        _window->show();
    }

    void cleanup() { _window.reset(); }

    // The stored size when the editor starts.
    void toggle_size_data()
    {
        QTest::addColumn<QString>("stored"); // empty: nothing stored yet
        QTest::addColumn<int>("size");
        QTest::newRow("default") << QString() << 40;
        QTest::newRow("20") << QStringLiteral("20") << 40;
        QTest::newRow("40") << QStringLiteral("40") << 20;
        QTest::newRow("30") << QStringLiteral("30") << 20;
        QTest::newRow("not a number") << QStringLiteral("big") << 40; // reads as the default 20
    }

    void toggle_size()
    {
        QFETCH(QString, stored);
        QFETCH(int, size);
        if (!stored.isNull()) {
            prefs::settings()->setValue(QStringLiteral("editor-size"), stored);
            _window.reset();
            _open_window();
            _window->show();
        }

        _run(TOGGLE);
        QCOMPARE(prefs::settings()->value(QStringLiteral("editor-size")).toString(), QString::number(size));
        QCOMPARE(prefs::get_cell_size(), size);
        QCOMPARE(_board_size(), QSize(28 * size, 22 * size));
        QCOMPARE(_window->level_widget()->minimumSize(), _window->level_widget()->maximumSize());
        QVERIFY(_window->width() >= 28 * size);
        QVERIFY(_window->height() >= 22 * size);
    }

    void toggle_twice_returns_to_the_default_and_shrinks_the_window()
    {
        const QSize small_window = _window->size();
        _run(TOGGLE);
        QCOMPARE(_board_size(), QSize(1120, 880));
        QCOMPARE(prefs::get_cell_size(), 40);
        QVERIFY(_window->width() >= 1120);
        _run(TOGGLE);
        QCOMPARE(_board_size(), QSize(560, 440));
        QCOMPARE(prefs::get_cell_size(), 20);
        // The window fits the board again rather than keeping the big size.
        QCOMPARE(_window->size(), small_window);
    }

    // Two editors over one settings store. B toggles to the big size and
    // stores it; this window, still drawn small, toggles next: its first
    // toggle makes its board big, and the store keeps what it now shows.
    void toggle_switches_the_board_it_belongs_to()
    {
        MainWindow b(std::make_unique<ScriptedDialogs>(), 0);
        QVERIFY(trigger_menu_item(b, TOGGLE));
        QCOMPARE(prefs::get_cell_size(), BIG_CELL_SIZE);
        QCOMPARE(_board_size(), QSize(560, 440));

        _run(TOGGLE);
        QCOMPARE(_board_size(), QSize(1120, 880));
        QCOMPARE(prefs::get_cell_size(), BIG_CELL_SIZE);
        _run(TOGGLE);
        QCOMPARE(_board_size(), QSize(560, 440));
        QCOMPARE(prefs::get_cell_size(), DEFAULT_CELL_SIZE);
        QCOMPARE(b.level_widget()->size(), QSize(1120, 880));
    }

    void toggle_leaves_level_and_flag_alone_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << true;
        QTest::newRow("unsaved") << false;
    }

    void toggle_leaves_level_and_flag_alone()
    {
        QFETCH(bool, saved);
        set_current_cell_type(CellType::LADDER);
        if (!saved) {
            toggle_grid_entry(2, 2);
            notify_modified();
        }
        const QByteArray level = _encode_level();
        _run(TOGGLE);
        QCOMPARE(_window->is_saved(), saved);
        QCOMPARE(_encode_level(), level);
        QCOMPARE(current_cell_type(), CellType::LADDER);
        QVERIFY(_dialogs->shown.empty());
    }

    void quitting_after_toggle_on_a_saved_level_asks_nothing()
    {
        _run(TOGGLE);
        _run(QUIT);
        QVERIFY(_dialogs->shown.empty());
        QVERIFY(!_window->isVisible());
    }

    void clear_commands_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<CellType>("fill");
        QTest::addColumn<char>("fill_char");
        QTest::newRow("Clear All") << QStringLiteral("Clear All") << CellType::EMPTY << ' ';
        QTest::newRow("blocks") << QStringLiteral("Clear with blocks") << CellType::BRICK << '*';
        QTest::newRow("solid blocks") << QStringLiteral("Clear with solid blocks") << CellType::SOLID_BRICK << '#';
        QTest::newRow("ladders") << QStringLiteral("Clear with ladders") << CellType::LADDER << '|';
        QTest::newRow("bars") << QStringLiteral("Clear with bars") << CellType::BAR << '-';
    }

    void clear_commands()
    {
        QFETCH(QString, item);
        QFETCH(CellType, fill);
        QFETCH(char, fill_char);
        // A loaded level full of counted objects, no bear or door, saved.
        _decode_level(QString(GRID_WIDTH * GRID_HEIGHT, QLatin1Char('E')));
        QCOMPARE(counters().bunny_count, 532);
        set_current_cell_type(CellType::CRATE);
        QVERIFY(_window->is_saved());

        _run(item);
        QByteArray expected(LEVEL_TEXT_SIZE, fill_char);
        for (int y = 0; y < GRID_HEIGHT; ++y)
            expected[y * (GRID_WIDTH + 1) + GRID_WIDTH] = '\n';
        expected[10 * (GRID_WIDTH + 1) + 10] = 'D';
        expected[10 * (GRID_WIDTH + 1) + 14] = 'P';
        QCOMPARE(_encode_level(), expected);
        QCOMPARE(count_cells(fill), GRID_WIDTH * GRID_HEIGHT - 2);
        QCOMPARE(counters().bunny_count, 0);
        QCOMPARE(counters().crate_count, 0);
        QCOMPARE(counters().moving_brick_count, 0);
        QVERIFY(!_window->is_saved());
        QCOMPARE(current_cell_type(), CellType::CRATE);
        QVERIFY(_dialogs->shown.empty());
    }

    void clear_all_on_an_unchanged_level_makes_quitting_ask()
    {
        _run(QStringLiteral("Clear All"));
        _dialogs->button_answers.push_back(QMessageBox::No);
        _run(QUIT);
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        QCOMPARE(_dialogs->last_message().title, QStringLiteral("Unsaved changes"));
        QVERIFY(_window->isVisible());
    }
};

QTEST_MAIN(TestEditCommands)
#include "test_edit_commands.moc"
