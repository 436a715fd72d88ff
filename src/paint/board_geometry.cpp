#include "board_geometry.h"

#include <cmath>
#include <cstdlib>

namespace ow {

namespace {
// Both halvings round down before use, so that at odd c the slots keep a
// whole-pixel pitch (3c/2 is 37 at c = 25, not 37.5).
int _half(int c)
{
    return c / 2;
}

int _slot_pitch(int c)
{
    return 3 * c / 2;
}

// i * d / n rounded to the nearest whole number, halves upwards, so that a
// line drawn the other way round passes the very same cells. 0 < i <= n.
int _scaled_step(int i, int d, int n)
{
    const int num = 2 * i * d + n;
    const int den = 2 * n;
    // Division rounding down, also for a negative numerator.
    return num >= 0 ? num / den : -((den - 1 - num) / den);
}

// Halves upwards, as the toolkit rounds a widget's corner to device pixels.
int _round_half_up(qreal v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// A pointer on a device pixel's corner arrives as that corner divided by the
// ratio, and multiplied back it may fall a rounding error short of it. This
// much is added before rounding down: far more than such an error, far less
// than the 1/256 logical pixel in which Wayland reports positions.
constexpr qreal DEVICE_SLACK = 1.0 / 1024;

// Ratios are positive; anything else is drawn and read at 1.
qreal _usable_ratio(qreal ratio)
{
    return ratio > 0 ? ratio : 1;
}
} // namespace

int _clamp(int val, int lo, int hi)
{
    if (val < lo)
        return lo;
    if (val > hi)
        return hi;
    return val;
}

bool is_usable_cell_size(int c)
{
    return c > 0 && c <= MAX_CELL_SIZE;
}

QSize board_size(int c)
{
    if (!is_usable_cell_size(c))
        return QSize(0, 0);
    return QSize(GRID_WIDTH * c, BOARD_ROWS * c);
}

int key_area_top(int c)
{
    return (GRID_HEIGHT + 1) * c;
}

int slot_left(int k, int c)
{
    return _half(c) + k * _slot_pitch(c);
}

PressTarget press_target(int py, int c)
{
    // Strictly below the key area's first row: that row, like the gap above
    // it, does nothing. The gap's first row (py = 19c) still reaches row 18.
    if (py > key_area_top(c))
        return PressTarget::PALETTE;
    if (py > GRID_HEIGHT * c)
        return PressTarget::NOTHING;
    return PressTarget::GRID;
}

int palette_slot_at(int px, int c)
{
    const int kx = px - _half(c);
    if (kx < 0)
        return -1;
    const int k = kx / _slot_pitch(c);
    return k < PALETTE_SLOTS ? k : -1;
}

QPoint cell_at_pixel(QPoint pos, int c)
{
    // Division truncates toward zero, so -5 / 20 is 0 rather than -1; every
    // negative quotient is clamped to 0 anyway, so the cell is the same.
    return QPoint(_clamp(pos.x() / c, 0, GRID_WIDTH - 1), _clamp(pos.y() / c, 0, GRID_HEIGHT - 1));
}

int device_edge(int x, qreal ratio)
{
    return _round_half_up(x * _usable_ratio(ratio));
}

int device_line_width(qreal ratio)
{
    return std::max(1, _round_half_up(_usable_ratio(ratio)));
}

int board_pixel_of_device(int q, qreal ratio)
{
    ratio = _usable_ratio(ratio);
    // A first guess, then settled against device_edge itself, so that no
    // rounding in the division can disagree with what is drawn.
    int x = static_cast<int>(std::floor((q + 0.5) / ratio));
    while (device_edge(x, ratio) > q)
        --x;
    while (device_edge(x + 1, ratio) <= q)
        ++x;
    return x;
}

QPoint board_pixel_at(QPointF window_pos, QPoint board_offset, qreal ratio)
{
    ratio = _usable_ratio(ratio);
    const auto along = [ratio](qreal pos, int offset) {
        const int device = static_cast<int>(std::floor(pos * ratio + DEVICE_SLACK));
        return board_pixel_of_device(device - _round_half_up(offset * ratio), ratio);
    };
    return QPoint(along(window_pos.x(), board_offset.x()), along(window_pos.y(), board_offset.y()));
}

std::vector<QPoint> cells_between(QPoint from, QPoint to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    std::vector<QPoint> cells;
    cells.reserve(steps);
    for (int i = 1; i <= steps; ++i)
        cells.emplace_back(from.x() + _scaled_step(i, dx, steps), from.y() + _scaled_step(i, dy, steps));
    return cells;
}

} // namespace ow
