#include "level_verifier.h"

#include <array>
#include <utility>
#include <vector>

namespace ow {

namespace {

using Reach = decltype(Reachability::reach);
using Position = std::pair<int, int>;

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

bool _has_footing(const Grid &grid, int x, int y)
{
    const CellType here = grid[x][y];
    return here == CellType::LADDER || here == CellType::BAR || y == GRID_HEIGHT - 1
        || _gives_footing_above(grid[x][y + 1]);
}

void _flood_fill(const Grid &grid, Position start, Reach &reach)
{
    // Each reached cell pushes at most four neighbours, so this never grows again.
    std::vector<Position> stack;
    stack.reserve(4 * GRID_WIDTH * GRID_HEIGHT + 1);
    stack.push_back(start);
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (reach[x][y] || grid[x][y] == CellType::SOLID_BRICK)
            continue;
        reach[x][y] = true;
        if (_has_footing(grid, x, y)) {
            if (x > 0)
                stack.emplace_back(x - 1, y);
            if (x < GRID_WIDTH - 1)
                stack.emplace_back(x + 1, y);
        }
        // Dropping (or climbing down) needs nothing; climbing up needs a ladder here.
        if (y < GRID_HEIGHT - 1)
            stack.emplace_back(x, y + 1);
        if (y > 0 && grid[x][y] == CellType::LADDER)
            stack.emplace_back(x, y - 1);
    }
}

} // namespace

Reachability reachable_cells(const Grid &grid)
{
    Reachability result;
    // The last bear in column-by-column order wins, else the top-left corner.
    for (int x = 0; x < GRID_WIDTH; ++x)
        for (int y = 0; y < GRID_HEIGHT; ++y)
            if (grid[x][y] == CellType::BEAR) {
                result.start_x = x;
                result.start_y = y;
                ++result.bears;
            }
    _flood_fill(grid, {result.start_x, result.start_y}, result.reach);
    return result;
}

CandyReach candy_reach(const Grid &grid)
{
    CandyReach result;
    result.fill = reachable_cells(grid);
    for (int x = 0; x < GRID_WIDTH; ++x)
        for (int y = 0; y < GRID_HEIGHT; ++y)
            if (grid[x][y] == CellType::CANDY) {
                result.any_candy = true;
                if (!result.fill.reach[x][y])
                    result.unreachable.emplace_back(x, y);
            }
    return result;
}

QString verify_grid(const Grid &grid)
{
    const CandyReach candy = candy_reach(grid);
    if (!candy.any_candy)
        return QStringLiteral("Level does not have any candy!  Each level must have at least one candy.");
    if (!candy.unreachable.empty())
        return QStringLiteral("Can't reach candy at coordinate %1, %2!")
            .arg(candy.unreachable.front().first)
            .arg(candy.unreachable.front().second);
    return QStringLiteral("Level is ok.");
}

QString _verify_level()
{
    return verify_grid(grid());
}

} // namespace ow
