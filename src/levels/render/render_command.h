#pragma once
// razirava-levels render: draws each level file as the editor shows it and
// writes the pictures as PNG files (or one to standard output).

#include "command_kit.h"

namespace ow {
class TileSet;
}

namespace ow::levels {

// Returns the exit status: 0 when every picture was written, 2 for a usage
// error or any failure.
int run_render(const CommandCall &call);

// The tile pictures, from where the editor finds them; false after saying,
// as `call`'s error, which are missing and where.
bool load_tile_pictures(TileSet &tiles, const CommandCall &call);

} // namespace ow::levels
