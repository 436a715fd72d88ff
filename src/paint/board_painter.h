#pragma once
// What the board looks like, pixel for pixel, as a function of an explicit
// scene and a tile set: the board widget paints the level being edited with
// it, and the command-line renderer paints level files with it, so a picture
// made on a build server is the picture the editor shows.

#include "level_state.h"
#include "tile_set.h"

class QPainter;

namespace ow {

struct BoardScene {
    Grid grid = create_grid();
    // A usable cell size (see is_usable_cell_size).
    int cell_size = DEFAULT_CELL_SIZE;
    // Whether the palette under the grid is drawn, and which slot is framed.
    bool palette = true;
    CellType selected = CellType::BAR;
};

// Draws the grid's 19 rows with the lines, the centre cross and the tiles
// over them, then, when the scene asks for it, the palette. Pixels the board
// leaves to the window's background (the gap row under the grid, but for the
// bottom grid line and the top of the selection frame) are not touched.
void paint_board(QPainter &p, const BoardScene &scene, const TileSet &tiles);

} // namespace ow
