#pragma once
// Can the level be finished: is there one run of the bear from its start
// through every candy and then to the door? On the moves of Verify Level
// (bear_moves.h) collecting a candy changes nothing on the map, so such a run
// exists exactly when the candies can be ordered so that each can be reached
// from the one before it, and the door from the last. The strongly connected
// components of the bear's graph (at most 532 cells) decide that without
// trying orders: candies in one component can be taken in any order, and the
// components that hold candy must lie on one chain of the graph.
// Pure functions over a grid, for the level checks and the route.

#include "grid.h"

#include <vector>

namespace ow {

// What keeps a level from being finished, in the terms of the three rules
// that report it. Cells are numbered as in bear_moves.h (reading order).
struct FinishingFaults {
    // Where the bear starts, as Verify Level picks it.
    int start = 0;
    // Every door the bear cannot reach from the start, in reading order.
    std::vector<int> unreachable_doors;

    // A candy that cannot be collected in one run with an earlier one
    // (in reading order): neither can be reached from the other. `earlier`
    // is the first such candy. Only when every candy can be reached.
    struct Trap {
        int candy = 0;
        int earlier = 0;
    };
    std::vector<Trap> candy_traps;

    // With exactly one door, every candy reached and no trap: the door when
    // it can be reached from the start but not from the last candy, the first
    // in reading order of those every other candy can reach; -1 otherwise.
    int stranded_door = -1;
    int last_candy = -1;
};

FinishingFaults finishing_faults(const Grid &grid);

} // namespace ow
