#include "board_painter.h"

#include "board_geometry.h"

#include <QByteArray>
#include <QColor>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <utility>
#include <vector>

namespace ow {

namespace {

const QColor GRID_BLUE(83, 157, 208);
const QColor LINE_BLACK(0, 0, 0);
const QColor CROSS_RED(200, 0, 0);
const QColor KEY_TAN(230, 204, 179);
// Outside the slot's square on every side, whatever the cell size.
constexpr int FRAME_MARGIN = 2;

// Where the board's pixels land on the painter's device, in whole device
// pixels: rectangles of the board become rectangles of device pixels whose
// edges are rounded one by one (device_edge), so neighbours abut with no
// seam and no overlap, and every line has the same width wherever it lies.
// Left to the painter, a fractional scale would round each line's two edges
// by where it happens to fall: lines one or two pixels wide, the cross's arms
// of different widths, and the board's first line rounded off its top.
class _DevicePixels
{
public:
    explicit _DevicePixels(qreal ratio) : _ratio(ratio), _line(device_line_width(ratio)) {}

    int at(int x) const { return device_edge(x, _ratio); }
    int line() const { return _line; }

    // The board rectangle at (x, y) of w x h board pixels.
    QRect area(int x, int y, int w, int h) const { return QRect(at(x), at(y), at(x + w) - at(x), at(y + h) - at(y)); }
    // A line on column x from row y0 down to row y1, both included, as a
    // one-pixel pen draws it at the board's own scale; and one on row y.
    QRect column_line(int x, int y0, int y1) const { return QRect(at(x), at(y0), _line, at(y1) + _line - at(y0)); }
    QRect row_line(int y, int x0, int x1) const { return QRect(at(x0), at(y), at(x1) + _line - at(x0), _line); }

private:
    qreal _ratio;
    int _line;
};

// The tiles of one paint: one brush per tile size, since on a fractional
// screen cells are one device pixel wider or taller here and there.
class _Tiles
{
public:
    _Tiles(QPainter &p, const TileSet &set) : _p(p), _set(set) {}

    void draw(CellType ct, const QRect &square)
    {
        if (!_set.has(ct))
            return;
        const auto found = std::find_if(_brushes.begin(), _brushes.end(),
                                        [&](const auto &entry) { return entry.first == square.size(); });
        const TileSet::Brush &brush = found != _brushes.end()
            ? found->second
            : _brushes.emplace_back(square.size(), _set.brush(_p, square.size())).second;
        brush.draw(ct, square.left(), square.top());
    }

private:
    QPainter &_p;
    const TileSet &_set;
    std::vector<std::pair<QSize, TileSet::Brush>> _brushes;
};

// Sets p to draw in whole device pixels, the board's corner on the device
// pixel nearest to where it lies (where the toolkit starts the widget too),
// and returns the device pixels per board pixel. A painter that rotates,
// shears or mirrors is left as it is, and the board drawn in its own pixels.
qreal _to_device_pixels(QPainter &p)
{
    const QTransform m = p.deviceTransform();
    if (m.type() > QTransform::TxScale || m.m11() != m.m22() || m.m11() <= 0)
        return 1;
    if (m.m11() == 1 && m.dx() == std::floor(m.dx()) && m.dy() == std::floor(m.dy()))
        return 1;
    const QTransform corner = QTransform::fromTranslate(std::floor(m.dx() + 0.5), std::floor(m.dy() + 0.5));
    p.setWorldTransform(corner * m.inverted() * p.worldTransform());
    return m.m11();
}

void _paint_grid_area(QPainter &p, const Grid &level, int c, const _DevicePixels &d, _Tiles &tiles)
{
    const int width = GRID_WIDTH * c;
    const int height = GRID_HEIGHT * c;
    p.fillRect(d.area(0, 0, width, height), GRID_BLUE);

    // Each line covers its coordinate's pixel and, downwards or rightwards,
    // its own end: the line at 19c falls on the gap's first row and the one
    // at 28c just outside the board, where it does not show.
    for (int k = 0; k <= GRID_WIDTH; ++k)
        p.fillRect(d.column_line(k * c, 0, height), LINE_BLACK);
    for (int k = 0; k <= GRID_HEIGHT; ++k)
        p.fillRect(d.row_line(k * c, 0, width), LINE_BLACK);

    // Three lines thick at any size, so the middle of the level is easy to
    // find when building symmetric levels: the middle line and one line's
    // width on either side of it.
    const int mid_x = width / 2;
    const int mid_y = height / 2;
    const QRect across = d.row_line(mid_y, 0, width);
    p.fillRect(across.adjusted(0, -d.line(), 0, d.line()), CROSS_RED);
    const QRect down = d.column_line(mid_x, 0, height);
    p.fillRect(down.adjusted(-d.line(), 0, d.line(), 0), CROSS_RED);

    // After the lines and the cross, which show through transparent pixels.
    for (int y = 0; y < GRID_HEIGHT; ++y)
        for (int x = 0; x < GRID_WIDTH; ++x) {
            const CellType ct = level[x][y];
            if (ct != CellType::EMPTY)
                tiles.draw(ct, d.area(x * c, y * c, c, c));
        }
}

void _paint_key_area(QPainter &p, int c, CellType selected, const _DevicePixels &d, _Tiles &tiles)
{
    const int top = key_area_top(c);
    p.fillRect(d.area(0, top, GRID_WIDTH * c, 2 * c), KEY_TAN);
    for (int k = 0; k < PALETTE_SLOTS; ++k) {
        const CellType ct = PLACEABLE_TYPES[k];
        const int sx = slot_left(k, c);
        tiles.draw(ct, d.area(sx, top, c, c));
        if (ct == selected) {
            // An outline only, four lines round the slot's square; a slot
            // whose picture did not load is still framed.
            const int left = sx - FRAME_MARGIN;
            const int right = sx + c + FRAME_MARGIN;
            const int upper = top - FRAME_MARGIN;
            const int lower = top + c + FRAME_MARGIN;
            p.fillRect(d.row_line(upper, left, right), LINE_BLACK);
            p.fillRect(d.row_line(lower, left, right), LINE_BLACK);
            p.fillRect(d.column_line(left, upper, lower), LINE_BLACK);
            p.fillRect(d.column_line(right, upper, lower), LINE_BLACK);
        }
    }
}

// The band round cell (x, y), mark_band(c) board pixels on every side of
// the cell as seen between its lines: from the left line (the cell's first
// pixel column) to the right one (the next cell's first), on whole device
// pixels like the lines themselves, so that on any screen the band covers
// the lines it lies on exactly.
void _paint_mark(QPainter &p, QPoint cell, int c, const _DevicePixels &d)
{
    const int x0 = cell.x() * c;
    const int y0 = cell.y() * c;
    const int x1 = x0 + c;
    const int y1 = y0 + c;
    const QRect outer(QPoint(d.at(x0), d.at(y0)), QPoint(d.at(x1) + d.line() - 1, d.at(y1) + d.line() - 1));
    const int t = mark_band(c);
    const QRect inner(QPoint(d.at(x0 + t), d.at(y0 + t)), QPoint(d.at(x1 + 1 - t) - 1, d.at(y1 + 1 - t) - 1));
    const QColor colour = QColor::fromRgb(MARK_COLOUR);
    if (!inner.isValid()) {
        p.fillRect(outer, colour);
        return;
    }
    p.fillRect(QRect(outer.topLeft(), QPoint(outer.right(), inner.top() - 1)), colour);
    p.fillRect(QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight()), colour);
    p.fillRect(QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())), colour);
    p.fillRect(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())), colour);
}

// Digits three by five, row by row from the top, the high bit on the left:
// drawn as blocks rather than with a font, so that the picture is the same
// on every machine and needs no font to be installed.
constexpr std::array<std::array<unsigned, 5>, 10> DIGITS{{
    {07, 05, 05, 05, 07},
    {02, 06, 02, 02, 07},
    {07, 01, 07, 04, 07},
    {07, 01, 07, 01, 07},
    {05, 05, 07, 01, 01},
    {07, 04, 07, 01, 07},
    {07, 04, 07, 05, 07},
    {07, 01, 01, 01, 01},
    {07, 05, 07, 05, 07},
    {07, 05, 07, 01, 07},
}};

// `number` in the middle of the cell at (x0, y0), on a black plate one block
// wider than the digits all round; blocks as large as fit inside the cell
// beside its left and top line, up to a tenth of the cell. Too small a cell
// gets no number: a plate over the next cell would break the promise that
// only the route's own cells change.
void _paint_number(QPainter &p, int number, int x0, int y0, int c, const _DevicePixels &d)
{
    const QByteArray digits = QByteArray::number(number);
    const int n = int(digits.size());
    // Blocks across: 3 a digit, 1 between them, 1 of plate on either side.
    const int blocks_across = 4 * n + 1;
    int block = std::max(1, c / 10);
    while (block > 0 && (block * blocks_across > c - 1 || block * 7 > c - 1))
        --block;
    if (block == 0)
        return;
    const int width = block * blocks_across;
    const int height = block * 7;
    const int left = x0 + 1 + (c - 1 - width) / 2;
    const int top = y0 + 1 + (c - 1 - height) / 2;
    p.fillRect(d.area(left, top, width, height), LINE_BLACK);
    const QColor colour = QColor::fromRgb(ROUTE_COLOUR);
    for (int k = 0; k < n; ++k) {
        const auto &rows = DIGITS[std::size_t(digits[k] - '0')];
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (rows[std::size_t(row)] & (4U >> column))
                    p.fillRect(d.area(left + block * (1 + 4 * k + column), top + block * (1 + row), block, block),
                               colour);
    }
}

// One move of the route on the board: a step to a neighbour, or none (the
// route's ends, a step off the grid or to a cell not next to it).
struct _Step {
    int dx = 0;
    int dy = 0;

    bool any() const { return dx != 0 || dy != 0; }
    bool operator==(const _Step &other) const { return dx == other.dx && dy == other.dy; }
    // At right angles to the other step.
    bool across(const _Step &other) const { return any() && other.any() && dx * other.dx + dy * other.dy == 0; }
};

// A leg of the route keeps to the right of the middle as the bear faces
// (below it going right, left of it going down), so that a way back over
// the same cells is a second line beside the first; route_lane(c) from the
// middle, none for a cell too small to hold two lines.
QPoint _lane(const _Step &step, int c)
{
    const int o = route_lane(c);
    return QPoint(-step.dy * o, step.dx * o);
}

// A filled rectangle from one w x w square to another in line with it.
void _fill_between(QPainter &p, QPoint a, QPoint b, int w, const QColor &colour, const _DevicePixels &d)
{
    const QRect stroke = QRect(a, QSize(w, w)) | QRect(b, QSize(w, w));
    p.fillRect(d.area(stroke.x(), stroke.y(), stroke.width(), stroke.height()), colour);
}

// An arrowhead on a line of width w whose squares' top-left corners run
// from `from` to `to`, in line, moving by `step`: its tip halfway between
// them, then columns (rows) of the line's width and one pixel more on each
// side per pixel back from the tip, route_arrow(c) of them.
void _paint_arrowhead(QPainter &p, QPoint from, QPoint to, const _Step &step, int w, int c, const QColor &colour,
                      const _DevicePixels &d)
{
    const int length = route_arrow(c);
    // Halfway along the line, and half the arrowhead further on.
    const QPoint half = (from + to + QPoint(w - 1, w - 1)) / 2;
    for (int k = 0; k < length; ++k) {
        QRect band;
        if (step.dx != 0) {
            const int x = half.x() + step.dx * (length / 2 - k);
            band = QRect(x, from.y() - k, 1, w + 2 * k);
        } else {
            const int y = half.y() + step.dy * (length / 2 - k);
            band = QRect(from.x() - k, y, w + 2 * k, 1);
        }
        p.fillRect(d.area(band.x(), band.y(), band.width(), band.height()), colour);
    }
}

// The route as a line of width w from each cell to the next, each leg in its
// lane (_lane); where a leg turns, the two lanes meet at their crossing, and
// where the run turns back, a short line joins the lane it came in on to the
// one it leaves by. Halfway along each leg (its middle step, on the border
// of two cells), an arrowhead points the way the bear went. Every square
// lies inside its cell's square, so the lines stay inside the route's cells.
void _paint_route(QPainter &p, const BoardScene &scene, int c, const _DevicePixels &d)
{
    const int w = route_width(c);
    const int inset = (c - w + 1) / 2;
    const auto on_grid = [](const QPoint &cell) {
        return cell.x() >= 0 && cell.x() < GRID_WIDTH && cell.y() >= 0 && cell.y() < GRID_HEIGHT;
    };
    const std::size_t n = scene.route.size();
    // The step from cell i to cell i + 1, none when they are not neighbours.
    const auto step_after = [&](std::size_t i) {
        if (i + 1 >= n)
            return _Step{};
        const QPoint &from = scene.route[i];
        const QPoint &to = scene.route[i + 1];
        const _Step step{to.x() - from.x(), to.y() - from.y()};
        if (!on_grid(from) || !on_grid(to) || std::abs(step.dx) + std::abs(step.dy) != 1)
            return _Step{};
        return step;
    };
    const QColor colour = QColor::fromRgb(ROUTE_COLOUR);
    // For each step i (cell i to i + 1) that is a move, where its line
    // starts and ends (top-left of its first and last square).
    std::vector<std::pair<QPoint, QPoint>> lines(n);
    QPoint leaving; // where the line leaves the cell before this one
    for (std::size_t i = 0; i < n; ++i) {
        const QPoint &cell = scene.route[i];
        if (!on_grid(cell))
            continue;
        const _Step in = i > 0 ? step_after(i - 1) : _Step{};
        const _Step out = step_after(i);
        const QPoint middle(cell.x() * c + inset, cell.y() * c + inset);
        // Where the leg coming in ends and where the one going out starts:
        // one point at the crossing of their lanes, but for a way straight
        // back, whose lanes are parallel.
        QPoint arrive = middle + _lane(in.any() ? in : out, c);
        QPoint depart = middle + _lane(out.any() ? out : in, c);
        if (in.across(out))
            arrive = depart = middle + _lane(in, c) + _lane(out, c);
        if (in.any()) {
            _fill_between(p, leaving, arrive, w, colour, d);
            lines[i - 1] = {leaving, arrive};
        } else if (!out.any()) {
            _fill_between(p, middle, middle, w, colour, d);
        }
        if (in.any() && out.any() && !(in == out))
            _fill_between(p, arrive, depart, w, colour, d);
        leaving = depart;
    }
    for (std::size_t first = 0; first < n; ++first) {
        const _Step step = step_after(first);
        if (!step.any() || (first > 0 && step_after(first - 1) == step))
            continue;
        std::size_t last = first;
        while (step_after(last + 1) == step)
            ++last;
        const std::size_t half = first + (last - first) / 2;
        _paint_arrowhead(p, lines[half].first, lines[half].second, step, w, c, colour, d);
    }
    int number = 0;
    for (const QPoint &candy : scene.route_candies) {
        ++number;
        if (on_grid(candy))
            _paint_number(p, number, candy.x() * c, candy.y() * c, c, d);
    }
}

} // namespace

int mark_band(int c)
{
    return 1 + std::max(1, c / 10);
}

int route_width(int c)
{
    return std::max(1, c / 10);
}

int route_lane(int c)
{
    return c / 5;
}

int route_arrow(int c)
{
    // Below 10 pixels the lanes lie a pixel apart: an arrowhead would join them.
    return c < 10 ? 0 : c / 5;
}

void paint_board(QPainter &p, const BoardScene &scene, const TileSet &tiles)
{
    const int c = scene.cell_size;
    // Never divide by, or draw a board of, a size that cannot be used.
    if (!is_usable_cell_size(c))
        return;
    // Solid fills of whole pixels and pictures scaled without smoothing,
    // source-over: no colour is ever blended from two neighbouring pixels.
    p.save();
    const _DevicePixels d(_to_device_pixels(p));
    _Tiles brushes(p, tiles);
    _paint_grid_area(p, scene.grid, c, d, brushes);
    if (scene.palette)
        _paint_key_area(p, c, scene.selected, d, brushes);
    _paint_route(p, scene, c, d);
    for (const QPoint &cell : scene.marked_cells)
        if (cell.x() >= 0 && cell.x() < GRID_WIDTH && cell.y() >= 0 && cell.y() < GRID_HEIGHT)
            _paint_mark(p, cell, c, d);
    p.restore();
}

QImage board_image(const BoardScene &scene, const TileSet &tiles)
{
    const int c = scene.cell_size;
    if (!is_usable_cell_size(c))
        return QImage();
    const int rows = scene.palette ? BOARD_ROWS : GRID_HEIGHT;
    // The grid alone covers every pixel, so it needs no alpha channel, which
    // also keeps its PNG smaller.
    QImage image(GRID_WIDTH * c, rows * c, scene.palette ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // No memory for the picture or its painter: no picture, rather than an
    // empty one taken for the board.
    if (!p.isActive())
        return QImage();
    paint_board(p, scene, tiles);
    return image;
}

} // namespace ow
