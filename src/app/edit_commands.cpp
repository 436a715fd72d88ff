// The Edit menu: the board's two cell sizes, and resetting the level to the
// starting level or to one filled with a building material.

#include "main_window.h"

#include "cell_types.h"
#include "level_state.h"
#include "level_widget.h"
#include "prefs.h"

namespace ow {

void MainWindow::_action_toggle_size()
{
    // From the size this board is drawn at, not the stored one: another
    // editor sharing the store may have toggled since, and one toggle must
    // always change what the user sees. Any size other than the default,
    // including one this editor never writes, goes back to the default.
    const int size = _level_widget->cell_size() == DEFAULT_CELL_SIZE ? BIG_CELL_SIZE : DEFAULT_CELL_SIZE;
    // Stored for the next start; the board itself keeps the size it is given
    // here, whatever the store says later.
    prefs::set_cell_size(size);
    _level_widget->set_cell_size(size);
    adjustSize();
}

void MainWindow::_action_clear()
{
    init_grid();
    _saved = false;
}

void MainWindow::_clear_with(CellType cell_type)
{
    // One operation, so the level server never serves a half-filled level.
    fill_level(cell_type);
    _saved = false;
}

void MainWindow::_action_clear_blocks()
{
    _clear_with(CellType::BRICK);
}

void MainWindow::_action_clear_solid_blocks()
{
    _clear_with(CellType::SOLID_BRICK);
}

void MainWindow::_action_clear_ladders()
{
    _clear_with(CellType::LADDER);
}

void MainWindow::_action_clear_bars()
{
    _clear_with(CellType::BAR);
}

} // namespace ow
