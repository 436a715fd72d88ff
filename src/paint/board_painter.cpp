#include "board_painter.h"

#include "board_geometry.h"

#include <QColor>
#include <QPainter>

namespace ow {

namespace {

const QColor GRID_BLUE(83, 157, 208);
const QColor LINE_BLACK(0, 0, 0);
const QColor CROSS_RED(200, 0, 0);
const QColor KEY_TAN(230, 204, 179);
// Outside the slot's square on every side, whatever the cell size.
constexpr int FRAME_MARGIN = 2;

void _paint_grid_area(QPainter &p, const Grid &level, int c, const TileSet::Brush &tiles)
{
    const int width = GRID_WIDTH * c;
    const int height = GRID_HEIGHT * c;
    p.fillRect(0, 0, width, height, GRID_BLUE);

    // The line at 19c falls on the gap's first row and the one at 28c just
    // outside the board, where it does not show.
    p.setPen(LINE_BLACK);
    for (int k = 0; k <= GRID_WIDTH; ++k)
        p.drawLine(k * c, 0, k * c, height);
    for (int k = 0; k <= GRID_HEIGHT; ++k)
        p.drawLine(0, k * c, width, k * c);

    // Three pixels thick at any size, so the middle of the level is easy to
    // find when building symmetric levels.
    p.setPen(CROSS_RED);
    const int mid_x = width / 2;
    const int mid_y = height / 2;
    for (int d = -1; d <= 1; ++d)
        p.drawLine(0, mid_y + d, width, mid_y + d);
    for (int d = -1; d <= 1; ++d)
        p.drawLine(mid_x + d, 0, mid_x + d, height);

    // After the lines and the cross, which show through transparent pixels.
    for (int y = 0; y < GRID_HEIGHT; ++y)
        for (int x = 0; x < GRID_WIDTH; ++x) {
            const CellType ct = level[x][y];
            if (ct != CellType::EMPTY)
                tiles.draw(ct, x * c, y * c);
        }
}

void _paint_key_area(QPainter &p, int c, CellType selected, const TileSet::Brush &tiles)
{
    const int top = key_area_top(c);
    p.fillRect(0, top, GRID_WIDTH * c, 2 * c, KEY_TAN);
    p.setPen(LINE_BLACK);
    for (int k = 0; k < PALETTE_SLOTS; ++k) {
        const CellType ct = PLACEABLE_TYPES[k];
        const int sx = slot_left(k, c);
        tiles.draw(ct, sx, top);
        if (ct == selected) {
            p.setPen(LINE_BLACK);
            // The default brush is none, so only the outline is drawn; a
            // slot whose picture did not load is still framed.
            p.drawRect(sx - FRAME_MARGIN, top - FRAME_MARGIN, c + 2 * FRAME_MARGIN, c + 2 * FRAME_MARGIN);
        }
    }
}

} // namespace

void paint_board(QPainter &p, const BoardScene &scene, const TileSet &tiles)
{
    const int c = scene.cell_size;
    // Never divide by, or draw a board of, a size that cannot be used.
    if (!is_usable_cell_size(c))
        return;
    // No render hints, brush or composition mode: lines stay one aliased
    // pixel wide and pictures are scaled without smoothing, source-over.
    const TileSet::Brush brush = tiles.brush(p, c);
    _paint_grid_area(p, scene.grid, c, brush);
    if (scene.palette)
        _paint_key_area(p, c, scene.selected, brush);
}

} // namespace ow
