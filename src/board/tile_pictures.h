#pragma once
// The process-wide table of tile pictures, one QPixmap per cell type whose
// picture loaded, and the drawing of one tile into a cell. GUI thread only,
// like QPixmap itself.
//
// Each draw shows the picture's top-left 20 x 20 pixels scaled without
// smoothing to c x c. The scaled copies are made once per cell size (and
// screen density) by the very same painter call the board would make
// per cell, so what lands on screen is pixel for pixel the same, only faster.

#include "cell_types.h"

#include <QString>

class QPainter;

namespace ow {

// Replaces the whole table with the pictures named in CELL_IMAGE that load
// from images_dir; a missing or unreadable file is simply left out.
void load_tile_pixmaps(const QString &images_dir);
bool has_tile_pixmap(CellType ct);

// Draws the tile of ct into the square of edge c at (left, top) over what is
// already there (source-over); nothing when ct has no picture.
void draw_tile(QPainter &p, CellType ct, int left, int top, int c);

} // namespace ow
