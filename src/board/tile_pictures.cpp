#include "tile_pictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <array>
#include <cmath>

namespace ow {

namespace {

constexpr int TYPE_SLOTS = static_cast<int>(CellType::INVALID) + 1;
// Past this size sixteen scaled copies would cost more memory than the
// drawing they save; such boards draw each tile straight from the picture.
constexpr int MAX_CACHED_CELL_SIZE = 4 * BIG_CELL_SIZE;

const QRect NATIVE_RECT(0, 0, NATIVE_CELL_SIZE, NATIVE_CELL_SIZE);

struct TileTable {
    TilePixmaps pixmaps;
    // The same pixmaps indexed by type, for the per-cell lookup while painting.
    std::array<const QPixmap *, TYPE_SLOTS> by_type{};
    // Bumped by every load so copies scaled from older pictures are dropped.
    quint64 generation = 0;
};

struct ScaledTiles {
    quint64 generation = 0;
    int cell_size = 0;
    int pixel_ratio = 0;
    std::array<QImage, TYPE_SLOTS> tiles;
};

TileTable &table()
{
    static TileTable instance;
    return instance;
}

int index_of(CellType ct)
{
    return static_cast<int>(ct);
}

void draw_native(QPainter &p, const QPixmap &picture, int left, int top, int c)
{
    p.drawPixmap(QRect(left, top, c, c), picture, NATIVE_RECT);
}

// Blocks fill their cell. Drawn source-over, an opaque pixel simply replaces
// what is under it, so an opaque copy can be stored without alpha, which
// the painter copies row by row instead of blending pixel by pixel.
bool opaque(const QImage &tile)
{
    for (int y = 0; y < tile.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(tile.constScanLine(y));
        for (int x = 0; x < tile.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

// Scaled copies for cell size c at a whole device pixel ratio, made on first
// use and kept until the size, the ratio or the pictures change.
const ScaledTiles &scaled_tiles(int c, int ratio)
{
    static ScaledTiles cache;
    const TileTable &t = table();
    if (cache.generation == t.generation && cache.cell_size == c && cache.pixel_ratio == ratio)
        return cache;

    cache = ScaledTiles{};
    cache.generation = t.generation;
    cache.cell_size = c;
    cache.pixel_ratio = ratio;
    for (int i = 0; i < TYPE_SLOTS; ++i) {
        const QPixmap *picture = t.by_type[i];
        if (!picture)
            continue;
        QImage tile(c * ratio, c * ratio, QImage::Format_ARGB32_Premultiplied);
        tile.setDevicePixelRatio(ratio);
        tile.fill(Qt::transparent);
        {
            // Source-over onto full transparency leaves exactly the source
            // pixels, so drawing this copy later composites as the picture would.
            QPainter tp(&tile);
            draw_native(tp, *picture, 0, 0, c);
        }
        cache.tiles[i] = opaque(tile) ? tile.convertToFormat(QImage::Format_RGB32) : std::move(tile);
    }
    return cache;
}

// The device pixel ratio when it is whole, else 0: a fractional ratio would
// put a cell's edges between device pixels, which one copy cannot match.
int whole_pixel_ratio(const QPainter &p)
{
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const qreal rounded = std::round(ratio);
    if (rounded < 1 || std::abs(ratio - rounded) > 1e-9)
        return 0;
    return static_cast<int>(rounded);
}

// A copy drawn 1:1 matches a scaled draw only where the painter merely
// shifts by whole pixels, as it does for a widget or an offscreen render.
bool whole_pixel_translation(const QPainter &p)
{
    const QTransform &m = p.transform();
    return m.type() <= QTransform::TxTranslate && m.dx() == std::round(m.dx())
        && m.dy() == std::round(m.dy());
}

} // namespace

void load_tile_pixmaps(const QString &images_dir)
{
    TileTable &t = table();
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
        t.by_type[index_of(ct)] = &picture;
}

const TilePixmaps &cell_pixmaps()
{
    return table().pixmaps;
}

bool has_tile_pixmap(CellType ct)
{
    return index_of(ct) < TYPE_SLOTS && table().by_type[index_of(ct)];
}

void draw_tile(QPainter &p, CellType ct, int left, int top, int c)
{
    if (!has_tile_pixmap(ct))
        return;
    const int ratio = whole_pixel_ratio(p);
    if (ratio == 0 || c > MAX_CACHED_CELL_SIZE || !whole_pixel_translation(p)) {
        draw_native(p, *table().by_type[index_of(ct)], left, top, c);
        return;
    }
    p.drawImage(left, top, scaled_tiles(c, ratio).tiles[index_of(ct)]);
}

} // namespace ow
