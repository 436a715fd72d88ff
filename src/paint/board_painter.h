#pragma once
// What the board looks like, pixel for pixel, as a function of an explicit
// scene and a tile set: the board widget paints the level being edited with
// it, and the command-line renderer paints level files with it, so a picture
// made on a build server is the picture the editor shows.

#include "grid.h"
#include "tile_set.h"

#include <QImage>
#include <QPoint>
#include <QRgb>

#include <vector>

class QPainter;

namespace ow {

// The colour of the frame round a marked cell: magenta, which no tile
// picture and no part of the board uses (the tile closest to it, the candy's
// pink, is far from it), so a mark can never be taken for a tile's own
// pixels and a reviewer or a script finds every mark by its colour.
constexpr QRgb MARK_COLOUR = 0xffff00ff;

// The colour of a route drawn over the board: pure green, which no tile
// picture and no part of the board comes near, and far from the marks'
// magenta, so the way and the frames read apart.
constexpr QRgb ROUTE_COLOUR = 0xff00ff00;

// What a paint shows. The editor and `render` paint a level with the first
// four fields alone; the others are decorations for review, off by default,
// so a picture without them is pixel for pixel the editor's.
struct BoardScene {
    Grid grid = create_grid();
    // A usable cell size (see is_usable_cell_size).
    int cell_size = DEFAULT_CELL_SIZE;
    // Whether the palette under the grid is drawn, and which slot is framed.
    bool palette = true;
    CellType selected = CellType::BAR;
    // Cells (x, y) framed in MARK_COLOUR, over their tiles: a band of
    // mark_band(cell_size) pixels along the inside of the cell's square and
    // its grid lines, as the cell is seen between them. The band covers the
    // cell's own pixels and the lines on its right and bottom, which are the
    // first pixel column and row of the next cells' squares; no other pixel
    // changes. Points off the grid are left out.
    std::vector<QPoint> marked_cells = {};
    // A run through the level, cells (x, y) in the order the bear passes
    // them, each next to the one before: a line of route_width(cell_size)
    // in ROUTE_COLOUR from each cell to the next, over the tiles and under
    // the frames. Each leg keeps route_lane(cell_size) to the right of the
    // cells' middle as the bear faces (below it going right, above it going
    // left, left of it going down, right of it going up), so that where the
    // run comes back over its own cells the way back is a line of its own;
    // halfway along every leg (on the border of its middle step's two
    // cells) an arrowhead (route_arrow) points the way the bear went. Each of route_candies, in
    // order, gets its number (from 1) in ROUTE_COLOUR on black in the middle
    // of its cell, where the cell is large enough to hold it (one digit from
    // 8 pixels, two from 10, three from 14). Only pixels of these cells'
    // squares (from their left and top lines to just before the next cells')
    // change.
    std::vector<QPoint> route = {};
    std::vector<QPoint> route_candies = {};
};

// How wide a marked cell's frame is, the grid line included, in board
// pixels: the line and a tenth of the cell (at least a pixel) inside it, 3 at
// the editor's 20 and 5 at 40. Cells too small for a band of that width on
// both sides are filled whole.
int mark_band(int c);
// How wide the route's line is in board pixels: a tenth of the cell, at
// least a pixel (2 at the editor's 20).
int route_width(int c);
// How far a leg of the route keeps from the cells' middle, in board pixels:
// a fifth of the cell (4 at 20), none under 5 pixels.
int route_lane(int c);
// How many pixels long an arrowhead is from its tip back, and how far it
// spreads on either side of the line at its back: a fifth of the cell (4 at
// 20, 8 at 40), none under 10 pixels.
int route_arrow(int c);

// Draws the grid's 19 rows with the lines, the centre cross and the tiles
// over them, then, when the scene asks for it, the palette, the route and last
// the marks, over whatever lies under them. Pixels the board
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
// cell size that cannot be used, or when memory ran out for the picture.
QImage board_image(const BoardScene &scene, const TileSet &tiles);

} // namespace ow
