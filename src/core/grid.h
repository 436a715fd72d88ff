#pragma once
// A level's cells as a plain value: what the text reader makes, what the
// verifier, the checks, the merge and the drawing read. Kept apart from the
// editor's live level (level_state.h) so that pure code over a grid does not
// pull in its lock and observers.

#include "cell_types.h"

#include <array>

namespace ow {

using Column = std::array<CellType, GRID_HEIGHT>;
// Addressed as grid[x][y]: x the column, y the row.
using Grid = std::array<Column, GRID_WIDTH>;

struct Counters {
    int bunny_count = 0;
    int crate_count = 0;
    int moving_brick_count = 0;
};

// Which of the three counters a type is counted in. Bunny first, then crate,
// then moving brick: the three are disjoint, and a type that is none of them
// has no counter (null).
using Counter = int Counters::*;
Counter counter_of(CellType ct);

// A fresh all-EMPTY grid; does not touch the level state.
Grid create_grid();
// Counts the bunnies, crates and moving bricks a grid holds.
Counters count_objects(const Grid &grid);

} // namespace ow
