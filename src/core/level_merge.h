#pragma once
// Three-way merge of levels, cell by cell: what a version-control merge of
// two designers' edits to one level should give. A cell changed on one side
// takes that side's value; changed the same way on both, it takes that; changed
// differently on both, it is a conflict and keeps ours. On top of the cells,
// the level's own rules: a result that breaks a rule of the game (a row of
// level_rules.cpp whose subject is the level) that neither side broke is a
// conflict as well.
// Pure functions of grids: no files, no git, no Qt Gui.

#include "level_checks.h"
#include "grid.h"

#include <QString>

#include <vector>

namespace ow {

// A cell both sides changed, differently. In the merged file as the editor
// writes it, the cell (x, y) is at line y + 1, column x + 1.
struct CellConflict {
    int x = 0;
    int y = 0;
    CellType base = CellType::EMPTY;
    CellType ours = CellType::EMPTY;
    CellType theirs = CellType::EMPTY;
};

// "(3, 5) was changed on both sides: brick in the base, ladder in ours,
// empty in theirs; the merge keeps ours".
QString cell_conflict_message(const CellConflict &conflict);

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
    // As merge_grids() finds them, in reading order.
    std::vector<CellConflict> cell_conflicts;
    // The rules the merge broke, as check_level_text() finds them in the
    // merged level as the editor writes it (a cell (x, y) at line y + 1,
    // column x + 1), by place; see merge_levels() for which count.
    std::vector<LevelFinding> rule_conflicts;

    bool clean() const { return cell_conflicts.empty() && rule_conflicts.empty(); }
};

// The cell-wise merge with the level's rules on top. The merged level, ours
// and theirs are each checked; a finding of the merged level is a rule
// conflict unless a side already broke that rule in the same way, as the
// rule's row says (its MergeExcuse): any finding of the rule on a side, one
// that passes the same limit, or one at the same cell.
// When both sides moved the bear (or the door) to different cells and so the
// cells alone would give two, ours wins: the cell where theirs put it keeps
// what ours has there, and the one rule conflict, with the bear's (door's)
// rule, is at that cell and names both places. It is the only change of one
// side's that the merge does not take.
LevelMerge merge_levels(const Grid &base, const Grid &ours, const Grid &theirs);

} // namespace ow
