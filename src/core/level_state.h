#pragma once
// The one level the editor works on, and the only ways to change it.
//
// The GUI thread is the only writer. The level server reads the grid from its
// own thread, so every whole operation below (a click with its single-instance
// clean-up, one drag step, replacing the level, a fill) runs under one mutex,
// and copy_grid() takes the same mutex while it copies the 532 cells. A reader
// therefore sees the level before or after an operation, never inside one.
// Reads on the GUI thread need no lock: nothing else ever writes.

#include "grid.h"

#include <functional>

namespace ow {

// Empty level with the door at (10, 10) and the bear at (14, 10), counters 0.
void init_grid();
// The click rule. Returns what a drag that follows should paint.
// The caller keeps 0 <= i < 28, 0 <= j < 19 and never passes the bear or door.
CellType toggle_grid_entry(int i, int j);
enum class DragStep {
    BLOCKED, // the cell holds the bear or the door: nothing changed, not visited
    REFUSED, // a limit refused the drag type: cell and counters unchanged
    PAINTED,
};
// One step of a drag painting drag_type into (x, y), together with the
// removal of the other bear or door when that is what is dragged.
DragStep paint_drag_cell(int x, int y, CellType drag_type);
// Replaces the level by a loaded one; counters come from its cells.
void replace_level(const Grid &grid);
// init_grid() and then every empty cell set to fill, as one operation.
void fill_level(CellType fill);

// GUI-thread reads.
bool has_grid();
CellType cell_at(int x, int y);
const Grid &grid();
Counters counters();
CellType current_cell_type();
void set_current_cell_type(CellType ct);

// Called by the board after every press it applies to a cell and every cell a
// drag paints; the main window marks the level unsaved from here.
void set_on_modified(std::function<void()> hook);
void notify_modified();

// Views of the level subscribe here and are told after every change to the
// grid or to the palette selection, so that none of them has to be repainted
// by hand and a new command cannot forget to. Observers run on the thread
// that made the change (the GUI thread in the editor), after the change is
// complete.
using LevelObserverId = int;
LevelObserverId add_level_observer(std::function<void()> observer);
void remove_level_observer(LevelObserverId id);

// Any thread: a consistent copy of the grid (all EMPTY before the first init).
Grid copy_grid();

} // namespace ow
