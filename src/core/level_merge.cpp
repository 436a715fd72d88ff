/*
 * Merges two edited grids against their base, first cell by cell and then against the level's own
 * rules. The cell pass settles each cell from its three values alone, so it can leave two bears or
 * two doors; a second step puts such a pair right before the merged grid is checked. The findings
 * of that check are then compared with those of each side, and what neither side had already
 * broken is reported. Grids go in by const reference, and everything found is gathered in the
 * returned result.
 */
#include "level_merge.h"

#include "level_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace ow {

namespace {

using Place = std::pair<int, int>;

QString _cell(Place place)
{
    return QStringLiteral("(%1, %2)").arg(place.first).arg(place.second);
}

std::vector<LevelFinding> _check(const Grid &grid)
{
    // Checking goes through the encoded text, so a finding's line and column are those of the
    // level as encode_grid() writes it, whatever layout the input file had.
    return check_level_text(QString::fromLatin1(encode_grid(grid)));
}

bool _breaks(const std::vector<LevelFinding> &findings, LevelRule rule)
{
    return std::any_of(findings.begin(), findings.end(), [rule](const LevelFinding &f) { return f.rule == rule; });
}

// Where the one `type` of a grid that has exactly one is.
std::optional<Place> _only(const Grid &grid, CellType type)
{
    std::optional<Place> found;
    for (int x = 0; x < GRID_WIDTH; ++x)
        for (int y = 0; y < GRID_HEIGHT; ++y)
            if (grid[x][y] == type) {
                // A second one ends the search: two or more give the same empty result as none.
                if (found)
                    return std::nullopt;
                found = Place{x, y};
            }
    return found;
}

// Which of the editor's limits an object at a limit finding's cell counts
// towards.
int _limit_kind(CellType ct)
{
    return is_bunny(ct) ? 0 : is_crate(ct) ? 1 : 2;
}

// Did the side already break the rule the way the merged level's finding does?
bool _excused(const LevelFinding &finding, const Grid &merged, const Grid &side,
              const std::vector<LevelFinding> &side_findings)
{
    return std::any_of(side_findings.begin(), side_findings.end(), [&](const LevelFinding &own) {
        if (own.rule != finding.rule)
            return false;
        switch (rule_descriptor(finding.rule).excuse) {
        case MergeExcuse::ANY_FINDING:
            return true;
        case MergeExcuse::SAME_LIMIT:
            // Each finding's cell is looked up in its own grid, since the same limit may be passed
            // at different places on the side and in the merge.
            return _limit_kind(side[own.x][own.y]) == _limit_kind(merged[finding.x][finding.y]);
        case MergeExcuse::SAME_CELL:
            return own.x == finding.x && own.y == finding.y;
        }
        return false;
    });
}

// Both sides moved the one bear (door) and the cells alone would keep both:
// theirs goes back to what ours has there, and the finding says so.
void _keep_ours(const Grid &ours, const Grid &theirs, CellType type, LevelRule rule, LevelMerge &result)
{
    const std::optional<Place> mine = _only(ours, type);
    const std::optional<Place> other = _only(theirs, type);
    if (!mine || !other || mine == other)
        return;
    const auto [x, y] = *other;
    // If only theirs moved the bear, from A to B, the cell pass already emptied A of it; if B was
    // a cell conflict, ours stands there. Either way one is left and nothing needs undoing.
    if (result.merged[mine->first][mine->second] != type || result.merged[x][y] != type)
        return;
    // Ours has its only one elsewhere, so this cell cannot get the type back and exactly one
    // remains.
    result.merged[x][y] = ours[x][y];
    LevelFinding finding;
    finding.rule = rule;
    finding.line = y + 1;
    finding.column = x + 1;
    finding.x = x;
    finding.y = y;
    finding.message = QStringLiteral("both sides moved the %1, ours to %2 and theirs to %3; the merge keeps ours")
                          .arg(QLatin1String(cell_type_name(type)), _cell(*mine), _cell(*other));
    result.rule_conflicts.push_back(std::move(finding));
}

} // namespace

QString cell_conflict_message(const CellConflict &conflict)
{
    return QStringLiteral(
               "%1 was changed on both sides: %2 in the base, %3 in ours, %4 in theirs; the merge keeps ours")
        .arg(_cell({conflict.x, conflict.y}), QLatin1String(cell_type_name(conflict.base)),
             QLatin1String(cell_type_name(conflict.ours)), QLatin1String(cell_type_name(conflict.theirs)));
}

GridMerge merge_grids(const Grid &base, const Grid &ours, const Grid &theirs)
{
    GridMerge result;
    // Rows are the outer loop, although the grid is indexed by column first, to give the conflicts
    // in reading order.
    for (int y = 0; y < GRID_HEIGHT; ++y)
        for (int x = 0; x < GRID_WIDTH; ++x) {
            const CellType b = base[x][y];
            const CellType o = ours[x][y];
            const CellType t = theirs[x][y];
            CellType &m = result.merged[x][y];
            // With brick in base and theirs and ladder in ours, t == b takes the ladder; o == t
            // covers equal changes.
            if (o == t || t == b) {
                m = o;
            } else if (o == b) {
                m = t;
            } else {
                m = o;
                result.conflicts.push_back({x, y, b, o, t});
            }
        }
    return result;
}

LevelMerge merge_levels(const Grid &base, const Grid &ours, const Grid &theirs)
{
    GridMerge cells = merge_grids(base, ours, theirs);
    LevelMerge result;
    result.merged = cells.merged;
    result.cell_conflicts = std::move(cells.conflicts);

    const std::vector<LevelFinding> ours_findings = _check(ours);
    const std::vector<LevelFinding> theirs_findings = _check(theirs);
    const std::array<std::pair<CellType, LevelRule>, 2> singles{{
        {CellType::BEAR, LevelRule::BEAR},
        {CellType::DOOR, LevelRule::DOOR},
    }};
    for (const auto &[type, rule] : singles)
        if (!_breaks(ours_findings, rule) && !_breaks(theirs_findings, rule))
            _keep_ours(ours, theirs, type, rule, result);

    // This runs after the bear and door are settled, so a pair undone above is not reported a
    // second time.
    for (LevelFinding &finding : _check(result.merged))
        if (!_excused(finding, result.merged, ours, ours_findings)
            && !_excused(finding, result.merged, theirs, theirs_findings))
            result.rule_conflicts.push_back(std::move(finding));
    std::stable_sort(result.rule_conflicts.begin(), result.rule_conflicts.end(), reported_before);
    return result;
}

} // namespace ow
