#include "tile_set.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ow {

namespace {

// Past this edge in device pixels sixteen scaled copies would cost more
// memory than the drawing they save; such cells are drawn straight from the
// picture.
constexpr int MAX_CACHED_EDGE = 4 * BIG_CELL_SIZE;
// Sizes kept at once: the board's (up to four on a fractional screen, where
// cells are one device pixel wider or taller here and there), a renderer's,
// and a change of screen.
constexpr std::size_t MAX_CACHED_SIZES = 8;

const QRect NATIVE_RECT(0, 0, NATIVE_CELL_SIZE, NATIVE_CELL_SIZE);

int _index_of(CellType ct)
{
    return static_cast<int>(ct);
}

void _draw_native(QPainter &p, const QImage &picture, int left, int top, QSize size)
{
    p.drawImage(QRect(QPoint(left, top), size), picture, NATIVE_RECT);
}

// The form a pixmap made from the picture would take on a raster screen, so
// that the set draws exactly what a pixmap of the same file drew.
QImage _as_drawn(const QImage &loaded)
{
    return loaded.convertToFormat(loaded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
}

// Blocks fill their cell. Drawn source-over, an opaque pixel simply replaces
// what is under it, so an opaque copy can be stored without alpha, which
// the painter copies row by row instead of blending pixel by pixel.
bool _opaque(const QImage &tile)
{
    for (int y = 0; y < tile.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(tile.constScanLine(y));
        for (int x = 0; x < tile.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

// Whether one scaled copy per tile size shows exactly what scaling each draw
// would. The painter's device transform is asked, not its device: when a
// widget is rendered elsewhere (grab, render) the device is still the widget
// but the pixels land on the target. A copy fits where that transform is a
// whole-pixel shift at scale 1: there the painter scales every cell the same
// way wherever it lies. paint_board lays the board out on whole device
// pixels, so on a dense screen too its tiles are drawn at scale 1, in device
// pixels; a painter it leaves as it is (one that rotates, shears or mirrors)
// scales each tile itself.
bool _cacheable(const QPainter &p, QSize size)
{
    const QTransform m = p.deviceTransform();
    // A painter set to whole device pixels on a fractional screen keeps a
    // shift a rounding error off whole numbers; a copy still lands on the
    // whole pixel, as any drawing there does.
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (m.type() > QTransform::TxScale || m.m11() != 1.0 || m.m22() != 1.0 || !whole(m.dx()) || !whole(m.dy()))
        return false;
    return std::max(size.width(), size.height()) <= MAX_CACHED_EDGE;
}

} // namespace

struct TileSet::Scaled {
    QSize size;
    std::array<QImage, CELL_TYPE_SLOTS> tiles;
};

QString program_images_dir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("images"));
}

void TileSet::load(const QString &images_dir)
{
    std::array<QImage, CELL_TYPE_SLOTS> pictures;
    const QDir dir(images_dir);
    for (const auto &[ct, name] : CELL_IMAGE) {
        const QImage picture(dir.filePath(QString::fromLatin1(name)));
        if (!picture.isNull())
            pictures[_index_of(ct)] = _as_drawn(picture);
    }
    std::lock_guard lock(_cache_mutex);
    _pictures = std::move(pictures);
    // Copies scaled from the old pictures must never show again.
    _cache.clear();
}

bool TileSet::has(CellType ct) const
{
    return _index_of(ct) < CELL_TYPE_SLOTS && !_pictures[_index_of(ct)].isNull();
}

int TileSet::loaded_count() const
{
    int count = 0;
    for (const auto &[ct, name] : CELL_IMAGE)
        count += has(ct) ? 1 : 0;
    return count;
}

std::shared_ptr<const TileSet::Scaled> TileSet::_scaled_for(QSize size) const
{
    std::lock_guard lock(_cache_mutex);
    for (auto it = _cache.begin(); it != _cache.end(); ++it)
        if ((*it)->size == size) {
            std::shared_ptr<const Scaled> found = *it;
            _cache.erase(it);
            _cache.push_back(found);
            return found;
        }

    auto made = std::make_shared<Scaled>();
    made->size = size;
    for (int i = 0; i < CELL_TYPE_SLOTS; ++i) {
        if (_pictures[i].isNull())
            continue;
        QImage tile(size, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        {
            // Source-over onto full transparency leaves exactly the source
            // pixels, so drawing this copy later composites as the picture would.
            QPainter tp(&tile);
            _draw_native(tp, _pictures[i], 0, 0, size);
        }
        made->tiles[i] = _opaque(tile) ? tile.convertToFormat(QImage::Format_RGB32) : std::move(tile);
    }
    if (_cache.size() == MAX_CACHED_SIZES)
        _cache.erase(_cache.begin());
    _cache.push_back(made);
    return made;
}

TileSet::Brush TileSet::brush(QPainter &p, QSize size) const
{
    return Brush(p, *this, size, _cacheable(p, size) ? _scaled_for(size) : nullptr);
}

TileSet::Brush::Brush(QPainter &p, const TileSet &set, QSize size, std::shared_ptr<const Scaled> scaled)
    : _p(p), _set(set), _size(size), _scaled(std::move(scaled))
{}

void TileSet::Brush::draw(CellType ct, int left, int top) const
{
    if (!_set.has(ct))
        return;
    if (_scaled)
        _p.drawImage(left, top, _scaled->tiles[_index_of(ct)]);
    else
        _draw_native(_p, _set._pictures[_index_of(ct)], left, top, _size);
}

} // namespace ow
