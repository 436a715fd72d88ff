#include "bear_moves.h"

#include <algorithm>
#include <cstdint>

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

// The one search of the bear's graph: breadth-first from `from`, recording
// for each cell reached the cell one move before it, until it reaches a cell
// of `targets` (which it returns) or has reached all it can (-1). On the
// stack, with no allocation: the route runs it once per candy and per leg.
struct Search {
    // -1 for a cell not reached; `from` came from itself.
    std::array<std::int16_t, CELL_COUNT> came_from;
    CellSet reached;
    int found = -1;
};

static_assert(CELL_COUNT <= INT16_MAX, "a cell's number fits in the search's table");

void _search(const Grid &grid, int from, const CellSet *targets, Search &search)
{
    search.came_from.fill(-1);
    if (grid[cell_x(from)][cell_y(from)] == CellType::SOLID_BRICK)
        return;
    // Each cell is queued once, when first reached.
    std::array<std::int16_t, CELL_COUNT> queue;
    int tail = 0;
    search.came_from[std::size_t(from)] = std::int16_t(from);
    search.reached.set(std::size_t(from));
    queue[std::size_t(tail++)] = std::int16_t(from);
    for (int head = 0; head < tail; ++head) {
        const int cell = queue[std::size_t(head)];
        if (targets && targets->test(std::size_t(cell))) {
            search.found = cell;
            return;
        }
        for (const int next : bear_moves(grid, cell))
            if (search.came_from[std::size_t(next)] < 0) {
                search.came_from[std::size_t(next)] = std::int16_t(cell);
                search.reached.set(std::size_t(next));
                queue[std::size_t(tail++)] = std::int16_t(next);
            }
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

CellSet reachable_from(const Grid &grid, int from)
{
    Search search;
    _search(grid, from, nullptr, search);
    return search.reached;
}

std::vector<int> way_to_nearest(const Grid &grid, int from, const CellSet &targets)
{
    Search search;
    _search(grid, from, &targets, search);
    if (search.found < 0)
        return {};
    std::vector<int> way{search.found};
    for (int at = search.found; at != from; at = search.came_from[std::size_t(at)])
        way.push_back(search.came_from[std::size_t(at)]);
    std::reverse(way.begin(), way.end());
    return way;
}

} // namespace ow
