#include "level_route.h"

#include <algorithm>
#include <utility>

namespace ow {

namespace {

bool _append_way(std::vector<int> &route, const std::vector<int> &way)
{
    if (way.empty())
        return false;
    // The way starts where the route stands.
    route.insert(route.end(), way.begin() + 1, way.end());
    return true;
}

} // namespace

std::vector<int> shortest_way(const Grid &grid, int from, int to)
{
    CellSet target;
    target.set(std::size_t(to));
    return way_to_nearest(grid, from, target);
}

LevelRoute level_route(const Grid &grid)
{
    const int start = fill_start(grid);
    if (grid[cell_x(start)][cell_y(start)] == CellType::SOLID_BRICK)
        return {};
    std::vector<int> candies;
    CellSet doors;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const CellType ct = grid[cell_x(cell)][cell_y(cell)];
        if (ct == CellType::CANDY)
            candies.push_back(cell);
        else if (ct == CellType::DOOR)
            doors.set(std::size_t(cell));
    }
    if (doors.none())
        return {};

    // How many candies each candy can reach (itself included). Candies of
    // one strongly connected part reach the same ones; of two parts on one
    // run, the earlier reaches strictly more. So taking them by falling count
    // is the only order a run can have, up to the order within a part.
    CellSet candy_cells;
    for (const int candy : candies)
        candy_cells.set(std::size_t(candy));
    std::vector<std::pair<int, int>> by_reach; // (-count, cell)
    by_reach.reserve(candies.size());
    for (const int candy : candies)
        by_reach.emplace_back(-static_cast<int>((reachable_from(grid, candy) & candy_cells).count()), candy);
    std::sort(by_reach.begin(), by_reach.end());

    LevelRoute route;
    route.cells.push_back(start);
    // One group of equal count at a time, its nearest candy first: a way to
    // the nearest passes no other candy still to collect (it would be nearer,
    // or reach more and so be collected already).
    for (std::size_t first = 0; first < by_reach.size();) {
        std::size_t end = first;
        CellSet group;
        while (end < by_reach.size() && by_reach[end].first == by_reach[first].first)
            group.set(std::size_t(by_reach[end++].second));
        while (group.any()) {
            if (!_append_way(route.cells, way_to_nearest(grid, route.cells.back(), group)))
                return {};
            route.candy_steps.push_back(route.moves());
            group.reset(std::size_t(route.cells.back()));
        }
        first = end;
    }
    if (!_append_way(route.cells, way_to_nearest(grid, route.cells.back(), doors)))
        return {};
    return route;
}

} // namespace ow
