#pragma once
// Three-way merge of levels, cell by cell: what a version-control merge of
// two designers' edits to one level should give. A cell changed on one side
// takes that side's value; changed the same way on both, it takes that; changed
// differently on both, it is a conflict and keeps ours. On top of the cells,
// the level's own rules: a result that breaks a rule neither side broke (two
// bears, two doors, a limit passed only by the sum of both sides, platforms
// joined too wide, a candy cut off) is a conflict as well.
// Pure functions of grids: no files, no git, no Qt Gui.

#include "level_checks.h"
#include "level_state.h"

#include <vector>

namespace ow {

// A cell both sides changed, differently.
struct CellConflict {
    int x = 0;
    int y = 0;
    CellType base = CellType::EMPTY;
    CellType ours = CellType::EMPTY;
    CellType theirs = CellType::EMPTY;
};

struct GridMerge {
    Grid merged = create_grid();
    // In reading order: row by row, each from x = 0.
    std::vector<CellConflict> conflicts;
};

// The cell-wise merge alone.
GridMerge merge_grids(const Grid &base, const Grid &ours, const Grid &theirs);

struct LevelMerge {
    // Always a level the editor can open; ours wherever a conflict was.
    Grid merged = create_grid();
    std::vector<CellConflict> cell_conflicts;
    // Findings of check_level_text() on the merged level (as the editor writes
    // it, so a cell (x, y) is at line y + 1, column x + 1) that neither side
    // has; messages as the check words them, naming both places where the two
    // sides each moved the bear or the door.
    std::vector<LevelFinding> rule_conflicts;

    bool clean() const { return cell_conflicts.empty() && rule_conflicts.empty(); }
};

// The cell-wise merge with the level's rules on top.
LevelMerge merge_levels(const Grid &base, const Grid &ours, const Grid &theirs);

} // namespace ow
