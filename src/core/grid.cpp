#include "grid.h"

namespace ow {

Counter counter_of(CellType ct)
{
    if (is_bunny(ct))
        return &Counters::bunny_count;
    if (is_crate(ct))
        return &Counters::crate_count;
    if (is_moving_brick(ct))
        return &Counters::moving_brick_count;
    return nullptr;
}

Grid create_grid()
{
    Grid g;
    for (Column &column : g)
        column.fill(CellType::EMPTY);
    return g;
}

Counters count_objects(const Grid &grid)
{
    Counters c;
    for (const Column &column : grid)
        for (CellType ct : column)
            if (const Counter counter = counter_of(ct))
                ++(c.*counter);
    return c;
}

} // namespace ow
