#pragma once
// One run that finishes a level: from the bear's start through every candy to
// the door, on the movement model of Verify Level (bear_moves.h). Collecting
// a candy changes nothing on the map, so the question has an exact answer
// without trying orders: a candy that can reach more of the candies must be
// collected before one that reaches fewer (what it reaches it can still
// collect later, and what reaches it cannot be reached again once it is
// left), so the candies are taken by how many candies each can reach, and
// the run exists exactly when each can be reached from the one before and
// the door from the last.
// Between one candy collected for the first time and the next, and from the
// last to the door, the run takes a shortest way (breadth-first search).
// Pure, over a Grid: no level state, no Qt Gui.

#include "bear_moves.h"
#include "grid.h"

#include <vector>

namespace ow {

struct LevelRoute {
    // The cells (bear_moves.h numbering) from the start to the door, each one
    // move from the one before; empty when no run finishes the level.
    std::vector<int> cells;
    // For each candy in the order it is collected: the index in `cells` at
    // which the run first reaches it.
    std::vector<int> candy_steps;

    bool found() const { return !cells.empty(); }
    int moves() const { return static_cast<int>(cells.size()) - 1; }
};

// The run from Verify Level's start (fill_start) through every candy to the
// nearest door the last candy leads to; with no candy, straight to the door.
// No run without a door, or from a start inside a solid brick.
LevelRoute level_route(const Grid &grid);

// The cells a shortest way from `from` to `to` passes, both included; empty
// when `to` cannot be reached.
std::vector<int> shortest_way(const Grid &grid, int from, int to);

} // namespace ow
