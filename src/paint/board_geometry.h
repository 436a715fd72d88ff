#pragma once
// The board's pixel maths, kept apart from the widget so it can be checked
// with plain tables: the board's size, where each palette slot sits, which
// band a press falls in, which cell a pointer position lands on, and which
// cells a drag passes between two pointer positions.
// Every function here takes the cell size c and expects a usable one
// (see is_usable_cell_size); none of them divides by anything else.

#include "cell_types.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <algorithm>
#include <vector>

namespace ow {

constexpr int PALETTE_SLOTS = static_cast<int>(PLACEABLE_TYPES.size());
// Below the 19 rows of the grid: one row of gap, then two rows of key area.
constexpr int BOARD_ROWS = GRID_HEIGHT + 3;

// lo if val is below it, hi if above it, else val.
int _clamp(int val, int lo, int hi);

// The largest cell size the board is drawn at: the largest whose board fits
// a 3840 x 2160 screen (2744 x 2156 at 98). The board has a fixed size and
// does not scroll, so a bigger one cannot be used whole on the screens people
// edit on (denser ones run at a device pixel ratio of 2 or more and are no
// taller in logical pixels). Memory grows with c squared: at 98 the backing
// store stays below 100 MB even at a ratio of 2 (24 MB at 1) and the scaled
// tile copies below 2 MB, where a board of c = 970 took 2.3 GB and from 980
// on the first paint crashed inside the toolkit.
constexpr int LARGEST_SCREEN_WIDTH = 3840;
constexpr int LARGEST_SCREEN_HEIGHT = 2160;
constexpr int MAX_CELL_SIZE = std::min(LARGEST_SCREEN_WIDTH / GRID_WIDTH, LARGEST_SCREEN_HEIGHT / BOARD_ROWS);

// A cell size the board can be drawn and used at: 1 to MAX_CELL_SIZE. Sizes of
// 0 or less and sizes past the bound are never stored by the editor but may
// come from a hand-edited settings file.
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

// Screens of any device pixel ratio r (1.25, 1.5, 2 ...). The board is laid
// out on whole device pixels: the board coordinate x (an edge between two
// board pixels) lands on the device pixel edge device_edge(x, r), x * r
// rounded half up and counted from the board's first device pixel, and a
// line (one board pixel wide at r = 1) is device_line_width(r) device pixels
// wide wherever it lies. At r = 1 both are the board's own pixels; at a
// whole r every board pixel becomes an r x r block.
int device_edge(int x, qreal ratio);
int device_line_width(qreal ratio);

// The board pixel shown on device pixel q of the board (counted from its
// first device pixel, negative ones above or left of it): the last x whose
// device_edge lies at or before q, so a pointer edits exactly what is drawn
// under it.
int board_pixel_of_device(int q, qreal ratio);

// The board pixel under the pointer, from its unrounded position in the
// window (logical pixels) and the board's top-left in the window. The board
// starts on the device pixel nearest to its logical corner, as the toolkit
// places it. Positions of a press arrive rounded to whole logical pixels,
// which on a dense screen is up to half a logical pixel off and puts a
// cell's last device column into the next cell: only the unrounded position
// tells the device pixel under the pointer.
QPoint board_pixel_at(QPointF window_pos, QPoint board_offset, qreal ratio);

// The cells on the straight line from cell `from` to cell `to`, in order,
// `from` left out and `to` included (empty when they are the same cell): one
// cell per step along the longer axis, the other coordinate rounded to the
// nearer cell (halves upwards, so the line back passes the same cells). A
// drag paints these, so a pointer that jumps several cells between two
// movement events leaves no gaps.
std::vector<QPoint> cells_between(QPoint from, QPoint to);

} // namespace ow
