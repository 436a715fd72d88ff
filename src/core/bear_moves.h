#pragma once
// The bear's moves on a grid, as Verify Level models them: from any cell that
// is not a solid brick it walks sideways where it has footing, always drops
// one cell, and climbs one cell up out of a ladder; nothing but solid bricks
// stands in its way. The verifier's flood fill, the finishing checks and the
// route all walk this one graph with the one search below, so they cannot
// disagree on where the bear can go.
// Cells are numbered y * GRID_WIDTH + x, so that ascending numbers are the
// reading order of the level text (row by row from the top, left to right).

#include "grid.h"

#include <array>
#include <bitset>
#include <vector>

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

// A set of cells, bit i for cell i.
using CellSet = std::bitset<CELL_COUNT>;

// Every cell the bear can get to from `from`, `from` among them; nothing
// from inside a solid brick, where the bear can never be.
CellSet reachable_from(const Grid &grid, int from);

// A shortest way (fewest moves) from `from` to the nearest cell of
// `targets`: its cells, both ends included, each one move from the one
// before; empty when none can be reached. Of several shortest ways, the one
// that tries the moves in bear_moves()'s order at every cell.
std::vector<int> way_to_nearest(const Grid &grid, int from, const CellSet &targets);

} // namespace ow
