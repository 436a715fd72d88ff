#include "level_state.h"

#include <mutex>
#include <utility>
#include <vector>

namespace ow {

namespace {

struct LevelState {
    Grid grid = create_grid();
    bool has_grid = false;
    Counters counters;
    CellType current_cell_type = CellType::BAR;
    std::function<void()> on_modified;
    std::vector<std::pair<LevelObserverId, std::function<void()>>> observers;
    LevelObserverId next_observer = 1;
    // Held by the GUI thread for each whole change and by readers on other
    // threads while they copy the grid.
    std::mutex mutex;
};

LevelState &_state()
{
    static LevelState instance;
    return instance;
}

int _limit_of(CellType ct)
{
    if (is_bunny(ct))
        return MAX_BUNNIES;
    if (is_crate(ct))
        return MAX_CRATES;
    if (is_moving_brick(ct))
        return MAX_MOVING_BRICKS;
    return 0;
}

void _take_out(Counters &c, CellType ct)
{
    if (const Counter counter = counter_of(ct))
        --(c.*counter);
}

void _put_in(Counters &c, CellType ct)
{
    if (const Counter counter = counter_of(ct))
        ++(c.*counter);
}

// Limits are tested as "at least", so a loaded level above its limit refuses
// every placement of that category until enough are removed.
bool _at_limit(const Counters &c, CellType ct)
{
    const Counter counter = counter_of(ct);
    return counter && c.*counter >= _limit_of(ct);
}

void _remove_others(Grid &g, CellType ct, int keep_x, int keep_y)
{
    for (int x = 0; x < GRID_WIDTH; ++x)
        for (int y = 0; y < GRID_HEIGHT; ++y)
            if (g[x][y] == ct && (x != keep_x || y != keep_y))
                g[x][y] = CellType::EMPTY;
}

// Called once a change is complete and the lock is released, so an observer
// may read the level at once. Over a copy, so that an observer may subscribe
// or unsubscribe (a view closing) while being told.
void _changed()
{
    const auto observers = _state().observers;
    for (const auto &[id, observer] : observers)
        observer();
}

Grid _starting_grid()
{
    Grid g = create_grid();
    g[10][10] = CellType::DOOR;
    g[14][10] = CellType::BEAR;
    return g;
}

} // namespace

void init_grid()
{
    LevelState &s = _state();
    const Grid fresh = _starting_grid();
    {
        std::lock_guard lock(s.mutex);
        s.grid = fresh;
        s.has_grid = true;
        s.counters = Counters{};
    }
    _changed();
}

namespace {

CellType _toggle(int i, int j)
{
    LevelState &s = _state();
    std::lock_guard lock(s.mutex);
    CellType &cell = s.grid[i][j];
    const CellType old = cell;
    const CellType selected = s.current_cell_type;

    // The old content leaves its counter before the limit test, so swapping
    // one bunny kind (or moving-brick direction) for another works at the limit.
    _take_out(s.counters, old);
    if (selected == CellType::ERASER || old == selected) {
        cell = CellType::EMPTY;
    } else {
        if (_at_limit(s.counters, selected)) {
            _put_in(s.counters, old);
            return selected;
        }
        _put_in(s.counters, selected);
        cell = selected;
    }

    if (is_singleton(selected) && cell == selected)
        _remove_others(s.grid, selected, i, j);
    return cell;
}

DragStep _paint_drag(int x, int y, CellType drag_type)
{
    LevelState &s = _state();
    std::lock_guard lock(s.mutex);
    CellType &cell = s.grid[x][y];
    if (is_singleton(cell))
        return DragStep::BLOCKED;

    // Dragging the bear or the door moves it instead of leaving copies.
    if (is_singleton(drag_type))
        _remove_others(s.grid, drag_type, x, y);

    _take_out(s.counters, cell);
    if (_at_limit(s.counters, drag_type)) {
        _put_in(s.counters, cell);
        return DragStep::REFUSED;
    }
    _put_in(s.counters, drag_type);
    cell = drag_type;
    return DragStep::PAINTED;
}

} // namespace

CellType toggle_grid_entry(int i, int j)
{
    // Also when a limit refused the change: a press always shows afresh.
    const CellType result = _toggle(i, j);
    _changed();
    return result;
}

DragStep paint_drag_cell(int x, int y, CellType drag_type)
{
    const DragStep step = _paint_drag(x, y, drag_type);
    if (step == DragStep::PAINTED)
        _changed();
    return step;
}

void replace_level(const Grid &grid)
{
    LevelState &s = _state();
    const Counters counted = count_objects(grid);
    {
        std::lock_guard lock(s.mutex);
        s.grid = grid;
        s.has_grid = true;
        s.counters = counted;
    }
    _changed();
}

void fill_level(CellType fill)
{
    LevelState &s = _state();
    Grid g = _starting_grid();
    for (Column &column : g)
        for (CellType &ct : column)
            if (ct == CellType::EMPTY)
                ct = fill;
    const Counters counted = count_objects(g);
    {
        std::lock_guard lock(s.mutex);
        s.grid = g;
        s.has_grid = true;
        s.counters = counted;
    }
    _changed();
}

bool has_grid()
{
    return _state().has_grid;
}

CellType cell_at(int x, int y)
{
    return _state().grid[x][y];
}

const Grid &grid()
{
    return _state().grid;
}

Counters counters()
{
    return _state().counters;
}

CellType current_cell_type()
{
    return _state().current_cell_type;
}

void set_current_cell_type(CellType ct)
{
    _state().current_cell_type = ct;
    // Also when it was selected already: a palette press always shows afresh.
    _changed();
}

void set_on_modified(std::function<void()> hook)
{
    _state().on_modified = std::move(hook);
}

void notify_modified()
{
    if (_state().on_modified)
        _state().on_modified();
}

LevelObserverId add_level_observer(std::function<void()> observer)
{
    LevelState &s = _state();
    const LevelObserverId id = s.next_observer++;
    s.observers.emplace_back(id, std::move(observer));
    return id;
}

void remove_level_observer(LevelObserverId id)
{
    auto &observers = _state().observers;
    for (auto it = observers.begin(); it != observers.end(); ++it)
        if (it->first == id) {
            observers.erase(it);
            return;
        }
}

Grid copy_grid()
{
    LevelState &s = _state();
    std::lock_guard lock(s.mutex);
    return s.grid;
}

} // namespace ow
