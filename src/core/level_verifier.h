#pragma once
// The level check behind "Verify Level": does the level have candy, and can
// the bear reach every candy? A flood fill over a simple model of the game's
// movement: sideways only with footing, always one cell down, up only out of a
// ladder, and nothing but solid bricks in the way.

#include "grid.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace ow {

// Where the bear can go: the check starts from the last bear found column by
// column (x from 0, and y from 0 within each column), or from (0, 0) when
// there is none, and reach[x][y] tells whether it can get to (x, y).
// Verify Level and the level checks both judge reachability by this one fill.
struct Reachability {
    int start_x = 0;
    int start_y = 0;
    int bears = 0;
    using Reach = std::array<std::array<bool, GRID_HEIGHT>, GRID_WIDTH>;
    Reach reach{};
};
Reachability reachable_cells(const Grid &grid);

// The one search for candy the bear cannot reach, behind Verify Level and the
// level checks alike: the candies out of reach column by column (x from 0, y
// from 0 within each column), the order in which Verify Level names the first.
struct CandyReach {
    bool any_candy = false;
    Reachability fill;
    std::vector<std::pair<int, int>> unreachable;
};
CandyReach candy_reach(const Grid &grid);

// The message for any grid; pure, so it can be checked on small levels.
QString verify_grid(const Grid &grid);

// The message for the level being edited. Reads the live grid without a
// lock, so it belongs on the thread that edits the level (the GUI thread).
QString _verify_level();

} // namespace ow
