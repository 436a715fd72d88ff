// The cell tables and the click rule of the level state.

#include "cell_types.h"
#include "level_fixtures.h"
#include "level_state.h"
#include "level_text.h"

#include <QTest>

#include <functional>
#include <vector>

using namespace ow;
Q_DECLARE_METATYPE(ow::CellType)
using LevelChange = std::function<void()>;
Q_DECLARE_METATYPE(LevelChange)

namespace {

// Rows holding n copies of ch in reading order, padded to the full height.
QStringList _rows_with(char ch, int n)
{
    QString cells(n, QLatin1Char(ch));
    QStringList rows;
    while (!cells.isEmpty()) {
        rows << cells.left(GRID_WIDTH);
        cells.remove(0, GRID_WIDTH);
    }
    while (rows.size() < GRID_HEIGHT)
        rows << QString();
    return rows;
}

} // namespace

class TestLevelState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tables()
    {
        QCOMPARE(CHAR_TO_TYPE.size(), size_t(16));
        QCOMPARE(TYPE_TO_CHAR.size(), size_t(16));
        for (const auto &[ch, ct] : CHAR_TO_TYPE) {
            QCOMPARE(get_cell_char(ct), ch);
            QCOMPARE(char_to_type(ch), ct);
        }
        QCOMPARE(char_to_type('V'), CellType::INVALID);
        QCOMPARE(char_to_type('v'), CellType::MOVING_BRICK_DOWN);
        QCOMPARE(char_to_type(' '), CellType::EMPTY);
        QCOMPARE(get_cell_char(CellType::ERASER), ' ');
        QCOMPARE(get_cell_char(CellType::INVALID), ' ');
        QCOMPARE(PLACEABLE_TYPES.front(), CellType::BAR);
        QCOMPARE(PLACEABLE_TYPES.back(), CellType::ERASER);
        QVERIFY(std::find(PLACEABLE_TYPES.begin(), PLACEABLE_TYPES.end(), CellType::EMPTY) == PLACEABLE_TYPES.end());
    }

    void init_grid_makes_starting_level()
    {
        set_current_cell_type(CellType::CRATE);
        load_rows(_rows_with('E', 60));
        init_grid();
        QCOMPARE(cell_at(10, 10), CellType::DOOR);
        QCOMPARE(cell_at(14, 10), CellType::BEAR);
        QCOMPARE(count_cells(CellType::EMPTY), GRID_WIDTH * GRID_HEIGHT - 2);
        QCOMPARE(counters().bunny_count, 0);
        QCOMPARE(current_cell_type(), CellType::CRATE); // selection survives
    }

    // One click of the selected type on a cell of a level made of rows.
    void click_rule_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<CellType>("selected");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<CellType>("returned");
        QTest::addColumn<CellType>("after");
        QTest::addColumn<int>("bunnies");
        QTest::addColumn<int>("crates");
        QTest::addColumn<int>("moving");

        const auto B = CellType::BUNNY;
        QTest::newRow("brick on empty") << QStringList{} << CellType::BRICK << 0 << 0 << CellType::BRICK
                                        << CellType::BRICK << 0 << 0 << 0;
        QTest::newRow("same type clears")
            << QStringList{"*"} << CellType::BRICK << 0 << 0 << CellType::EMPTY << CellType::EMPTY << 0 << 0 << 0;
        QTest::newRow("eraser on crate") << QStringList{"@@"} << CellType::ERASER << 1 << 0 << CellType::EMPTY
                                         << CellType::EMPTY << 0 << 1 << 0;
        QTest::newRow("eraser on empty") << QStringList{"@"} << CellType::ERASER << 5 << 5 << CellType::EMPTY
                                         << CellType::EMPTY << 0 << 1 << 0;
        QTest::newRow("other type overwrites")
            << QStringList{"E"} << CellType::CRATE << 0 << 0 << CellType::CRATE << CellType::CRATE << 0 << 1 << 0;

        // 50 bunnies fill rows 0 and 1 up to (21, 1).
        const QStringList fifty = _rows_with('E', 50);
        QStringList fifty_smart = fifty;
        fifty_smart[0][3] = QLatin1Char('2');
        QTest::newRow("bunny limit refuses new") << fifty << B << 0 << 5 << B << CellType::EMPTY << 50 << 0 << 0;
        QTest::newRow("bunny limit exchanges kind") << fifty_smart << B << 3 << 0 << B << B << 50 << 0 << 0;
        QTest::newRow("bunny limit still clears")
            << fifty << B << 3 << 0 << CellType::EMPTY << CellType::EMPTY << 49 << 0 << 0;
        QStringList fifty_crates = _rows_with('@', 50);
        fifty_crates[5] = QStringLiteral("1");
        QTest::newRow("crate limit keeps bunny")
            << fifty_crates << CellType::CRATE << 0 << 5 << CellType::CRATE << CellType::SCARED_BUNNY << 1 << 50 << 0;

        QStringList sixty = _rows_with('E', 60);
        sixty[0][0] = QLatin1Char('2');
        QTest::newRow("over limit refuses exchange")
            << sixty << B << 0 << 0 << B << CellType::SMART_BUNNY << 60 << 0 << 0;
        QTest::newRow("over limit still clears")
            << sixty << B << 1 << 0 << CellType::EMPTY << CellType::EMPTY << 59 << 0 << 0;

        QStringList hundred = _rows_with('^', 100);
        hundred[0][7] = QLatin1Char('<');
        QTest::newRow("moving brick exchanges direction")
            << hundred << CellType::MOVING_BRICK_UP << 7 << 0 << CellType::MOVING_BRICK_UP << CellType::MOVING_BRICK_UP
            << 0 << 0 << 100;
        QTest::newRow("moving brick limit refuses new")
            << hundred << CellType::MOVING_BRICK_RIGHT << 0 << 10 << CellType::MOVING_BRICK_RIGHT << CellType::EMPTY
            << 0 << 0 << 100;
    }

    void click_rule()
    {
        QFETCH(QStringList, rows);
        QFETCH(CellType, selected);
        QFETCH(int, x);
        QFETCH(int, y);
        load_rows(rows);
        set_current_cell_type(selected);

        QTEST(toggle_grid_entry(x, y), "returned");
        QTEST(cell_at(x, y), "after");
        QTEST(counters().bunny_count, "bunnies");
        QTEST(counters().crate_count, "crates");
        QTEST(counters().moving_brick_count, "moving");
        QCOMPARE(counters().bunny_count, count_objects(grid()).bunny_count);
        QCOMPARE(counters().crate_count, count_objects(grid()).crate_count);
        QCOMPARE(counters().moving_brick_count, count_objects(grid()).moving_brick_count);
    }

    void double_click_toggles_back()
    {
        init_grid();
        set_current_cell_type(CellType::BRICK);
        QCOMPARE(toggle_grid_entry(2, 2), CellType::BRICK);
        QCOMPARE(toggle_grid_entry(2, 2), CellType::EMPTY);
        QCOMPARE(cell_at(2, 2), CellType::EMPTY);
    }

    void singletons_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<CellType>("selected");
        QTest::newRow("bear moves") << QStringList{} << CellType::BEAR;
        QTest::newRow("door moves") << QStringList{} << CellType::DOOR;
        QTest::newRow("several loaded bears") << QStringList{"P  P", "", "P"} << CellType::BEAR;
        QTest::newRow("several loaded doors") << QStringList{"DDD"} << CellType::DOOR;
    }

    void singletons()
    {
        QFETCH(QStringList, rows);
        QFETCH(CellType, selected);
        if (rows.isEmpty())
            init_grid();
        else
            load_rows(rows);
        set_current_cell_type(selected);
        QCOMPARE(toggle_grid_entry(3, 3), selected);
        QCOMPARE(count_cells(selected), 1);
        QCOMPARE(cell_at(3, 3), selected);
    }

    void drag_steps()
    {
        // Paints over anything but the bear and door; limits hold; the bear follows.
        QStringList rows = _rows_with('@', 49);
        rows[2] = QStringLiteral("E#");
        load_rows(rows);
        QCOMPARE(paint_drag_cell(0, 2, CellType::CRATE), DragStep::PAINTED);
        QCOMPARE(paint_drag_cell(1, 2, CellType::CRATE), DragStep::REFUSED);
        QCOMPARE(counters().crate_count, 50);
        QCOMPARE(paint_drag_cell(0, 3, CellType::CRATE), DragStep::REFUSED);
        QCOMPARE(paint_drag_cell(1, 3, CellType::EMPTY), DragStep::PAINTED);
        QCOMPARE(cell_at(1, 3), CellType::EMPTY);

        init_grid();
        QCOMPARE(paint_drag_cell(10, 10, CellType::BRICK), DragStep::BLOCKED);
        QCOMPARE(paint_drag_cell(3, 3, CellType::BEAR), DragStep::PAINTED);
        QCOMPARE(paint_drag_cell(4, 3, CellType::BEAR), DragStep::PAINTED);
        QCOMPARE(count_cells(CellType::BEAR), 1);
        QCOMPARE(cell_at(4, 3), CellType::BEAR);
        QCOMPARE(cell_at(10, 10), CellType::DOOR);
    }

    void fill_level_keeps_door_and_bear()
    {
        fill_level(CellType::SOLID_BRICK);
        QCOMPARE(count_cells(CellType::SOLID_BRICK), 530);
        QCOMPARE(cell_at(10, 10), CellType::DOOR);
        QCOMPARE(cell_at(14, 10), CellType::BEAR);
    }

    // What the views of the level (the board of every open window) are told:
    // each change once, after it is complete, so that a view repaints the
    // level as it now is; a drag step that changed nothing (over the door, or
    // refused by a limit) is no change, so a drag along the door repaints
    // nothing.
    void views_are_told_of_each_change_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<LevelChange>("change");
        QTest::addColumn<int>("told");
        const QStringList starting;
        QTest::newRow("press") << starting << LevelChange([] { toggle_grid_entry(2, 2); }) << 1;
        QTest::newRow("drag paints") << starting << LevelChange([] { paint_drag_cell(2, 2, CellType::BRICK); }) << 1;
        QTest::newRow("drag moves the bear")
            << starting << LevelChange([] { paint_drag_cell(3, 3, CellType::BEAR); }) << 1;
        QTest::newRow("drag over the door")
            << starting << LevelChange([] { paint_drag_cell(10, 10, CellType::BRICK); }) << 0;
        QTest::newRow("drag refused by a limit")
            << _rows_with('@', 50) << LevelChange([] { paint_drag_cell(2, 5, CellType::CRATE); }) << 0;
        QTest::newRow("palette selection")
            << starting << LevelChange([] { set_current_cell_type(CellType::CRATE); }) << 1;
        QTest::newRow("level loaded") << starting << LevelChange([] { load_rows({QStringLiteral("###")}); }) << 1;
        QTest::newRow("fill") << starting << LevelChange([] { fill_level(CellType::SOLID_BRICK); }) << 1;
        QTest::newRow("new level") << _rows_with('#', 3) << LevelChange([] { init_grid(); }) << 1;
    }

    void views_are_told_of_each_change()
    {
        QFETCH(QStringList, rows);
        QFETCH(LevelChange, change);
        QFETCH(int, told);
        if (rows.isEmpty())
            init_grid();
        else
            load_rows(rows);
        set_current_cell_type(CellType::BRICK);
        std::vector<Grid> seen;
        const LevelObserverId view = add_level_observer([&seen] { seen.push_back(copy_grid()); });
        change();
        remove_level_observer(view);
        QCOMPARE(int(seen.size()), told);
        for (const Grid &grid_seen : seen)
            QVERIFY(grid_seen == grid());
    }

    // A window that closes stops listening; the others are still told, also
    // when the one closing goes while they are being told.
    void closed_views_are_not_told()
    {
        init_grid();
        int first = 0;
        int second = 0;
        LevelObserverId closing = 0;
        closing = add_level_observer([&] {
            ++first;
            remove_level_observer(closing);
        });
        const LevelObserverId staying = add_level_observer([&second] { ++second; });
        toggle_grid_entry(2, 2);
        toggle_grid_entry(2, 2);
        remove_level_observer(staying);
        toggle_grid_entry(2, 2);
        QCOMPARE(first, 1);
        QCOMPARE(second, 2);
    }

    void modification_hook()
    {
        int calls = 0;
        set_on_modified([&calls] { ++calls; });
        notify_modified();
        set_on_modified(nullptr);
        notify_modified();
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestLevelState)
#include "test_level_state.moc"
