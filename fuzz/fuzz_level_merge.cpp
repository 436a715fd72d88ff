// Fuzzes the three-way merge of levels with a base level and two sides that
// each change some of its cells, often in the same small region so that the
// two sides meet. Besides the sanitizers, it checks that:
// - a cell changed on one side only takes that side's value, a cell changed
//   the same way on both takes it, and a cell changed differently on both
//   keeps ours and is a cell conflict; the cell conflicts are exactly those,
//   in reading order, with their three types;
// - the only one-sided change the merge does not take is where theirs put a
//   bear or door that ours moved elsewhere, and then a rule conflict of that
//   rule is at that very cell;
// - every other rule conflict is a finding of the check on the merged level
//   as the editor writes it, and the rules that count (bear, door, candy)
//   are conflicts only when neither side breaks them.

#include "fuzz_check.h"
#include "level_checks.h"
#include "level_merge.h"
#include "level_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

using namespace ow;

namespace {

// Every type a level file can hold: those with a character. Built on first
// use, since the table it reads is itself a global of another file.
const std::vector<CellType> &_storable()
{
    static const std::vector<CellType> types = [] {
        std::vector<CellType> storable;
        for (const auto &[ch, ct] : CHAR_TO_TYPE)
            storable.push_back(ct);
        return storable;
    }();
    return types;
}

// A level that keeps every rule: bear, candy and door on a floor of bricks.
Grid _sound_level()
{
    Grid grid = create_grid();
    for (int x = 0; x < GRID_WIDTH; ++x)
        grid[x][1] = CellType::BRICK;
    grid[1][0] = CellType::BEAR;
    grid[4][0] = CellType::CANDY;
    grid[7][0] = CellType::DOOR;
    return grid;
}

// The first `type` (if any) moved to a cell the input picks, as a designer
// moves the bear or the door: random edits alone would hardly ever do that
// on both sides.
void _move(Grid &grid, CellType type, FuzzedDataProvider &in)
{
    const int to = in.ConsumeIntegralInRange(0, GRID_CELLS - 1);
    for (Column &column : grid)
        for (CellType &ct : column)
            if (ct == type) {
                ct = CellType::EMPTY;
                grid[to % GRID_WIDTH][to / GRID_WIDTH] = type;
                return;
            }
}

// Some cells of `grid` changed, in a region the input picks.
Grid _edited(Grid grid, FuzzedDataProvider &in)
{
    if (in.ConsumeBool())
        _move(grid, CellType::BEAR, in);
    if (in.ConsumeBool())
        _move(grid, CellType::DOOR, in);
    const int start = in.ConsumeIntegralInRange(0, GRID_CELLS - 1);
    const int size = in.ConsumeIntegralInRange(1, GRID_CELLS);
    const int edits = in.ConsumeIntegralInRange(0, 40);
    for (int k = 0; k < edits; ++k) {
        const int cell = (start + in.ConsumeIntegralInRange(0, size - 1)) % GRID_CELLS;
        grid[cell % GRID_WIDTH][cell / GRID_WIDTH] =
            _storable()[in.ConsumeIntegralInRange<std::size_t>(0, _storable().size() - 1)];
    }
    return grid;
}

bool _breaks(const std::vector<LevelFinding> &findings, LevelRule rule)
{
    return std::any_of(findings.begin(), findings.end(), [rule](const LevelFinding &f) { return f.rule == rule; });
}

std::vector<LevelFinding> _check(const Grid &grid)
{
    return check_level_text(QString::fromLatin1(encode_grid(grid)));
}

bool _same(const LevelFinding &a, const LevelFinding &b)
{
    return a.rule == b.rule && a.line == b.line && a.column == b.column && a.x == b.x && a.y == b.y
        && a.message == b.message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const Grid base = _edited(_sound_level(), in);
    const Grid ours = _edited(base, in);
    const Grid theirs = _edited(base, in);
    const LevelMerge merge = merge_levels(base, ours, theirs);

    std::size_t next_conflict = 0;
    int lost_bears = 0;
    int lost_doors = 0;
    for (int y = 0; y < GRID_HEIGHT; ++y)
        for (int x = 0; x < GRID_WIDTH; ++x) {
            const CellType b = base[x][y];
            const CellType o = ours[x][y];
            const CellType t = theirs[x][y];
            const CellType m = merge.merged[x][y];
            if (o != b && t != b && o != t) {
                require(m == o, "a cell changed two ways does not keep ours");
                require(next_conflict < merge.cell_conflicts.size(), "a cell changed two ways is no conflict");
                const CellConflict &c = merge.cell_conflicts[next_conflict++];
                require(c.x == x && c.y == y, "cell conflicts out of reading order, or one too many");
                require(c.base == b && c.ours == o && c.theirs == t, "a cell conflict names other types");
                continue;
            }
            const CellType wanted = o != b ? o : t;
            if (m == wanted)
                continue;
            // Theirs' bear or door that ours moved elsewhere, and nothing else.
            require(o == b && (t == CellType::BEAR || t == CellType::DOOR) && m == o, "a one-sided change is lost");
            const LevelRule rule = t == CellType::BEAR ? LevelRule::BEAR : LevelRule::DOOR;
            require(std::any_of(merge.rule_conflicts.begin(), merge.rule_conflicts.end(),
                                [&](const LevelFinding &f) {
                                    return f.rule == rule && f.x == x && f.y == y && f.line == y + 1
                                        && f.column == x + 1;
                                }),
                    "a lost change of theirs without its rule conflict");
            ++(rule == LevelRule::BEAR ? lost_bears : lost_doors);
        }
    require(next_conflict == merge.cell_conflicts.size(), "a cell conflict where no cell changed two ways");
    require(lost_bears <= 1 && lost_doors <= 1, "more than one bear or door of theirs lost");

    const std::vector<LevelFinding> merged_findings = _check(merge.merged);
    const std::vector<LevelFinding> ours_findings = _check(ours);
    const std::vector<LevelFinding> theirs_findings = _check(theirs);
    int kept_ours = 0;
    for (std::size_t k = 0; k < merge.rule_conflicts.size(); ++k) {
        const LevelFinding &f = merge.rule_conflicts[k];
        if (k > 0)
            require(!reported_before(f, merge.rule_conflicts[k - 1]), "rule conflicts out of order");
        if (f.rule == LevelRule::BEAR || f.rule == LevelRule::DOOR || f.rule == LevelRule::CANDY)
            require(!_breaks(ours_findings, f.rule) && !_breaks(theirs_findings, f.rule),
                    "a rule a side breaks already is a conflict");
        if (f.message.startsWith(QStringLiteral("both sides moved"))) {
            ++kept_ours;
            continue;
        }
        require(std::any_of(merged_findings.begin(), merged_findings.end(),
                            [&](const LevelFinding &g) { return _same(f, g); }),
                "a rule conflict that the check does not find in the merged level");
    }
    require(kept_ours == lost_bears + lost_doors, "a bear or door kept for ours without a lost change of theirs");
    return 0;
}
