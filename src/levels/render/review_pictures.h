#pragma once
// The pictures of one changed level on the review page, each drawn exactly
// as render draws the same version: the before and after levels, the after
// one with its changed cells framed as render --diff frames them, and the
// runs as render --route draws them. Drawn at twice the page's cell size.

#include "review_page.h"
#include "tile_set.h"

#include <QString>

#include <vector>

namespace ow::levels {

// Adds the pictures of `level` (its review made) at cell size
// `picture_cell_size`, each with a text alternative that names the level.
// Fails, with why in *error, only when memory runs out.
bool draw_review_pictures(ReviewedLevel &level, int picture_cell_size, const TileSet &tiles, QString *error);

} // namespace ow::levels
