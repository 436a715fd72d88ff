#include "tile_pictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <array>
#include <cmath>
#include <map>

namespace ow {

namespace {

constexpr int TYPE_SLOTS = static_cast<int>(CellType::INVALID) + 1;
// Past this edge in device pixels sixteen scaled copies would cost more
// memory than the drawing they save; such boards draw each tile straight
// from its picture.
constexpr int MAX_CACHED_EDGE = 4 * BIG_CELL_SIZE;

const QRect NATIVE_RECT(0, 0, NATIVE_CELL_SIZE, NATIVE_CELL_SIZE);

struct TileTable {
    std::map<CellType, QPixmap> pixmaps;
    // The same pixmaps indexed by type, for the per-cell lookup while painting.
    std::array<const QPixmap *, TYPE_SLOTS> by_type{};
    // Bumped by every load so copies scaled from older pictures are dropped.
    quint64 generation = 0;
};

struct ScaledTiles {
    quint64 generation = 0;
    int cell_size = 0;
    int scale = 0;
    std::array<QImage, TYPE_SLOTS> tiles;
};

TileTable &_table()
{
    static TileTable instance;
    return instance;
}

int _index_of(CellType ct)
{
    return static_cast<int>(ct);
}

void _draw_native(QPainter &p, const QPixmap &picture, int left, int top, int c)
{
    p.drawPixmap(QRect(left, top, c, c), picture, NATIVE_RECT);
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

// Scaled copies for cell size c at a whole device scale, made on first
// use and kept until the size, the scale or the pictures change.
const ScaledTiles &_scaled_tiles(int c, int scale)
{
    static ScaledTiles cache;
    const TileTable &t = _table();
    if (cache.generation == t.generation && cache.cell_size == c && cache.scale == scale)
        return cache;

    cache = ScaledTiles{};
    cache.generation = t.generation;
    cache.cell_size = c;
    cache.scale = scale;
    for (int i = 0; i < TYPE_SLOTS; ++i) {
        const QPixmap *picture = t.by_type[i];
        if (!picture)
            continue;
        QImage tile(c * scale, c * scale, QImage::Format_ARGB32_Premultiplied);
        tile.setDevicePixelRatio(scale);
        tile.fill(Qt::transparent);
        {
            // Source-over onto full transparency leaves exactly the source
            // pixels, so drawing this copy later composites as the picture would.
            QPainter tp(&tile);
            _draw_native(tp, *picture, 0, 0, c);
        }
        cache.tiles[i] = _opaque(tile) ? tile.convertToFormat(QImage::Format_RGB32) : std::move(tile);
    }
    return cache;
}

// The device pixels per logical pixel when one scaled copy per size shows
// exactly what scaling each draw would, else 0. The painter's device
// transform is asked, not its device: when a widget is rendered elsewhere
// (grab, render) the device is still the widget but the pixels land on the
// target. A copy fits only where that transform is a whole scale plus a
// whole-pixel shift. At scale 1 the painter scales every cell the same way
// wherever it lies; on denser screens it does only when the picture's scale
// is whole too: otherwise a device pixel whose centre falls exactly on the
// edge of a picture pixel is rounded differently depending on where the
// cell lies.
int _cacheable_scale(const QPainter &p, int c)
{
    const QTransform m = p.deviceTransform();
    if (m.type() > QTransform::TxScale || m.m11() != m.m22() || m.dx() != std::round(m.dx())
        || m.dy() != std::round(m.dy()))
        return 0;
    const qreal scale = m.m11();
    if (scale == 1.0)
        return 1;
    if (scale < 1 || scale != std::round(scale) || scale > MAX_CACHED_EDGE)
        return 0;
    const int whole = static_cast<int>(scale);
    return (c * whole) % NATIVE_CELL_SIZE == 0 ? whole : 0;
}

} // namespace

void load_tile_pixmaps(const QString &images_dir)
{
    TileTable &t = _table();
    t.pixmaps.clear();
    t.by_type.fill(nullptr);
    ++t.generation;
    const QDir dir(images_dir);
    for (const auto &[ct, name] : CELL_IMAGE) {
        QPixmap picture(dir.filePath(QString::fromLatin1(name)));
        if (!picture.isNull())
            t.pixmaps[ct] = std::move(picture);
    }
    // std::map never moves its elements, so these pointers stay valid until the next load.
    for (const auto &[ct, picture] : t.pixmaps)
        t.by_type[_index_of(ct)] = &picture;
}

bool has_tile_pixmap(CellType ct)
{
    return _index_of(ct) < TYPE_SLOTS && _table().by_type[_index_of(ct)];
}

void draw_tile(QPainter &p, CellType ct, int left, int top, int c)
{
    if (!has_tile_pixmap(ct))
        return;
    const int scale = _cacheable_scale(p, c);
    if (scale == 0 || c * scale > MAX_CACHED_EDGE) {
        _draw_native(p, *_table().by_type[_index_of(ct)], left, top, c);
        return;
    }
    p.drawImage(left, top, _scaled_tiles(c, scale).tiles[_index_of(ct)]);
}

} // namespace ow
