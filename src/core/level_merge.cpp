#include "level_merge.h"

namespace ow {

GridMerge merge_grids(const Grid &base, const Grid &ours, const Grid &theirs)
{
    GridMerge result;
    for (int y = 0; y < GRID_HEIGHT; ++y)
        for (int x = 0; x < GRID_WIDTH; ++x) {
            const CellType b = base[x][y];
            const CellType o = ours[x][y];
            const CellType t = theirs[x][y];
            CellType &m = result.merged[x][y];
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
    // The rules come on top of this; for now the cells alone.
    GridMerge cells = merge_grids(base, ours, theirs);
    LevelMerge result;
    result.merged = cells.merged;
    result.cell_conflicts = std::move(cells.conflicts);
    return result;
}

} // namespace ow
