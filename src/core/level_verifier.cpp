/*
 * Turns the cells the bear can walk to into a reach map, then into the list of candies outside it,
 * and finally into one message. Each step calls the one before it. Only the last function touches
 * the shared level; the others depend on nothing but the grid passed in.
 */
#include "level_verifier.h"

#include "bear_moves.h"
#include "level_state.h"

#include <algorithm>

namespace ow {

Reachability reachable_cells(const Grid &grid)
{
    Reachability result;
    const int start = fill_start(grid);
    result.start_x = cell_x(start);
    result.start_y = cell_y(start);
    for (const Column &column : grid)
        result.bears += static_cast<int>(std::count(column.begin(), column.end(), CellType::BEAR));
    // The bear's graph walked from the start; a solid brick at the start
    // leaves everything unreached, as nothing can stand there.
    const CellSet reached = reachable_from(grid, start);
    // The walk answers by cell number, so each number is turned back into the x and y by which
    // callers index the map.
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        result.reach[cell_x(cell)][cell_y(cell)] = reached.test(std::size_t(cell));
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
    // Has to come before the reach test: without candy the unreachable list is empty too, and the
    // level would pass as ok.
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
