#pragma once
// The level check behind "Verify Level": does the level have candy, and can
// the bear reach every candy? A flood fill over a simple model of the game's
// movement: sideways only with footing, always one cell down, up only out of a
// ladder, and nothing but solid bricks in the way.

#include "level_state.h"

#include <QString>

namespace ow {

// The message for any grid; pure, so it can be checked on small levels.
QString verify_grid(const Grid &grid);

// The message for the level being edited. Reads the live grid without a
// lock, so it belongs on the thread that edits the level (the GUI thread).
QString _verify_level();

} // namespace ow
