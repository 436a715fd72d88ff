#include "bear_moves.h"

namespace ow {

namespace {

// Types the bear can stand on from the cell above. Bars, bunnies, the door,
// candy and the bear itself give no footing below.
bool _gives_footing_above(CellType ct)
{
    switch (ct) {
    case CellType::LADDER:
    case CellType::SOLID_BRICK:
    case CellType::BRICK:
    case CellType::CRATE:
    case CellType::MOVING_BRICK_UP:
    case CellType::MOVING_BRICK_DOWN:
    case CellType::MOVING_BRICK_LEFT:
    case CellType::MOVING_BRICK_RIGHT:
        return true;
    default:
        return false;
    }
}

} // namespace

int bear_start(const Grid &grid)
{
    int start = -1;
    for (int x = 0; x < GRID_WIDTH; ++x)
        for (int y = 0; y < GRID_HEIGHT; ++y)
            if (grid[x][y] == CellType::BEAR)
                start = cell_index(x, y);
    return start;
}

int fill_start(const Grid &grid)
{
    const int bear = bear_start(grid);
    return bear < 0 ? cell_index(0, 0) : bear;
}

bool has_footing(const Grid &grid, int x, int y)
{
    const CellType here = grid[x][y];
    return here == CellType::LADDER || here == CellType::BAR || y == GRID_HEIGHT - 1
        || _gives_footing_above(grid[x][y + 1]);
}

BearMoves bear_moves(const Grid &grid, int cell)
{
    BearMoves moves;
    const int x = cell_x(cell);
    const int y = cell_y(cell);
    if (grid[x][y] == CellType::SOLID_BRICK)
        return moves;
    const auto add = [&](int to_x, int to_y) {
        if (grid[to_x][to_y] != CellType::SOLID_BRICK)
            moves.cells[moves.count++] = cell_index(to_x, to_y);
    };
    if (has_footing(grid, x, y)) {
        if (x > 0)
            add(x - 1, y);
        if (x < GRID_WIDTH - 1)
            add(x + 1, y);
    }
    // Dropping (or climbing down) needs nothing; climbing up needs a ladder here.
    if (y < GRID_HEIGHT - 1)
        add(x, y + 1);
    if (y > 0 && grid[x][y] == CellType::LADDER)
        add(x, y - 1);
    return moves;
}

} // namespace ow
