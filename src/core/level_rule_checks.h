#pragma once
// The checks of a level's lines and cells, one per rule: the row of each
// rule in level_rules.cpp carries its check, and check_level_text() runs
// the checks of the table's rows. A check reads what every check shares
// (the text's layout, the fill from the bear's start and what keeps the
// level from being finished, each worked out once per text) and appends
// the findings of its rule alone. Defined in level_checks.cpp.

#include "level_checks.h"
#include "level_finishing.h"
#include "level_text.h"
#include "level_verifier.h"

#include <array>
#include <vector>

namespace ow {

// What the shape rule needs of one of the first 19 lines.
struct LineShape {
    int cells = 0;
    int columns = 0;
    int first_extra_column = 0; // of its 29th cell, if it has one
};

// One pass over the text, guided by where the decoder took each cell from.
struct TextLayout {
    CellPositions cells;
    std::array<LineShape, GRID_HEIGHT> lines;
    int line_count = 0;
};

struct CheckInput {
    const Grid &grid;
    const CellSources &sources;
    const TextLayout &layout;
    // Verify Level's one fill from the bear's start.
    const CandyReach &candy;
    const FinishingFaults &finishing;
};

void check_shape(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_bear(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_door(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_candy(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_unreachable_candy(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_unreachable_door(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_candy_trap(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_door_after_candy(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_limit(const CheckInput &in, std::vector<LevelFinding> &findings);
void check_platform_width(const CheckInput &in, std::vector<LevelFinding> &findings);

} // namespace ow
