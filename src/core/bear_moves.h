#pragma once
// The bear's moves on a grid, as Verify Level models them: from any cell that
// is not a solid brick it walks sideways where it has footing, always drops
// one cell, and climbs one cell up out of a ladder; nothing but solid bricks
// stands in its way. The verifier's flood fill, the finishing checks and the
// route all walk this one graph, so they cannot disagree on where the bear
// can go.
// Cells are numbered y * GRID_WIDTH + x, so that ascending numbers are the
// reading order of the level text (row by row from the top, left to right).

#include "grid.h"

#include <array>

namespace ow {

constexpr int CELL_COUNT = GRID_WIDTH * GRID_HEIGHT;

constexpr int cell_index(int x, int y)
{
    return y * GRID_WIDTH + x;
}
constexpr int cell_x(int cell)
{
    return cell % GRID_WIDTH;
}
constexpr int cell_y(int cell)
{
    return cell / GRID_WIDTH;
}

// The last bear found column by column (x from 0, and y from 0 within each
// column), as Verify Level picks it; -1 when the grid holds none.
int bear_start(const Grid &grid);
// Where Verify Level starts its fill: the bear, or the top-left cell when
// there is none.
int fill_start(const Grid &grid);

// Whether the bear standing in (x, y) may walk sideways: it holds on in a
// ladder or a bar, and stands on the bottom edge or on something solid below.
bool has_footing(const Grid &grid, int x, int y);

// The cells one move leads to from a cell: left and right with footing, down,
// and up out of a ladder, leaving out solid bricks, in that order. None from
// a solid brick, which the bear can never be in.
struct BearMoves {
    std::array<int, 4> cells{};
    int count = 0;

    const int *begin() const { return cells.data(); }
    const int *end() const { return cells.data() + count; }
};
BearMoves bear_moves(const Grid &grid, int cell);

} // namespace ow
