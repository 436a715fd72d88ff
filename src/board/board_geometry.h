#pragma once
// The board's pixel maths, kept apart from the widget so it can be checked
// with plain tables: the board's size, where each palette slot sits, which
// band a press falls in, and which cell a pointer position lands on.
// Every function here takes the cell size c and expects a usable one
// (see is_usable_cell_size); none of them divides by anything else.

#include "cell_types.h"

#include <QPoint>
#include <QSize>

namespace ow {

constexpr int PALETTE_SLOTS = static_cast<int>(PLACEABLE_TYPES.size());
// Below the 19 rows of the grid: one row of gap, then two rows of key area.
constexpr int BOARD_ROWS = GRID_HEIGHT + 3;

// lo if val is below it, hi if above it, else val.
int _clamp(int val, int lo, int hi);

// A cell size the board can be drawn and used at. Sizes of 0 or less are
// never stored by the editor but may come from a hand-edited settings file;
// so may sizes so large that 28c would not fit a widget (or an int).
bool is_usable_cell_size(int c);

// 28c x 22c, or 0 x 0 for a size that is not usable.
QSize board_size(int c);

// Top of the key area (its first pixel row) and left edge of slot k.
int key_area_top(int c);
int slot_left(int k, int c);

enum class PressTarget {
    PALETTE, // selects a palette slot (or nothing, left of 0 or right of 15)
    NOTHING, // the gap below the grid and the key area's first pixel row
    GRID,    // edits a cell of the grid
};
PressTarget press_target(int py, int c);

// The palette slot whose strip holds column px, or -1 when px lies left of
// slot 0 or right of slot 15. A strip is a slot's picture and the gap to its
// right.
int palette_slot_at(int px, int c);

// The cell under a pointer position; positions beyond the grid, negative
// ones included, land on the nearest edge cell.
QPoint cell_at_pixel(QPoint pos, int c);

} // namespace ow
