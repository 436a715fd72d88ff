#include "level_verifier.h"

#include "bear_moves.h"
#include "level_state.h"

#include <algorithm>
#include <vector>

namespace ow {

namespace {

// The bear's graph walked from the start; a solid brick at the start leaves
// everything unreached, as nothing can stand there.
void _flood_fill(const Grid &grid, int start, Reachability::Reach &reach)
{
    if (grid[cell_x(start)][cell_y(start)] == CellType::SOLID_BRICK)
        return;
    // Each cell is pushed once, when first reached, so this never grows again.
    std::vector<int> stack;
    stack.reserve(CELL_COUNT);
    reach[cell_x(start)][cell_y(start)] = true;
    stack.push_back(start);
    while (!stack.empty()) {
        const int cell = stack.back();
        stack.pop_back();
        for (const int next : bear_moves(grid, cell)) {
            bool &reached = reach[cell_x(next)][cell_y(next)];
            if (!reached) {
                reached = true;
                stack.push_back(next);
            }
        }
    }
}

} // namespace

Reachability reachable_cells(const Grid &grid)
{
    Reachability result;
    const int start = fill_start(grid);
    result.start_x = cell_x(start);
    result.start_y = cell_y(start);
    for (const Column &column : grid)
        result.bears += static_cast<int>(std::count(column.begin(), column.end(), CellType::BEAR));
    _flood_fill(grid, start, result.reach);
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
