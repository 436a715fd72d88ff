#pragma once
// What the board looks like, pixel for pixel, as a function of an explicit
// scene and a tile set: the board widget paints the level being edited with
// it, and the command-line renderer paints level files with it, so a picture
// made on a build server is the picture the editor shows.

#include "level_state.h"
#include "tile_set.h"

#include <QImage>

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
// On a painter that scales, as on a screen of 125 or 200 %, the board is laid
// out on whole device pixels (device_edge, device_line_width), so that every
// line keeps one width and tiles stay sharp; at scale 1 that is the board's
// own pixels.
void paint_board(QPainter &p, const BoardScene &scene, const TileSet &tiles);

// The scene as a picture of its own at device pixel ratio 1: the 19 rows of
// the grid (28c x 19c; the bottom grid line lies just below and is left
// out), or with the palette the whole board (28c x 22c), where what the board
// leaves to the window's background stays transparent. A null image for a
// cell size that cannot be used.
QImage board_image(const BoardScene &scene, const TileSet &tiles);

} // namespace ow
