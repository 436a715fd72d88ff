#pragma once
// A set of tile pictures, one per cell type whose picture loaded, and the
// drawing of tiles into cells. Built on QImage, so it needs no GUI
// application or window system: the board and the command-line renderer draw
// with the same set. Several threads may draw with one set at once; load()
// must not run while any of them does.
//
// Each tile shows the picture's top-left 20 x 20 pixels scaled without
// smoothing to c x c. The scaled copies are made once per tile size in
// device pixels by the very same painter call that would scale each cell,
// so what lands on screen is pixel for pixel the same, only faster. A few
// sizes are kept at once, so rendering at 40 while the board shows 20 does
// not throw the board's copies away. Tiles need not be square: a board laid
// out on the device pixels of a fractional screen has cells one device
// pixel wider or taller than their neighbours.

#include "cell_types.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;

namespace ow {

constexpr int CELL_TYPE_SLOTS = static_cast<int>(CellType::INVALID) + 1;

// Where the editor and razirava-levels find their tile pictures: "images"
// beside the program's own executable (the application path has the links to
// it resolved, so an installed program reached through bin/ finds them too),
// never the working folder. Needs the application object.
QString program_images_dir();

class TileSet
{
public:
    TileSet() = default;
    explicit TileSet(const QString &images_dir) { load(images_dir); }
    TileSet(const TileSet &) = delete;
    TileSet &operator=(const TileSet &) = delete;

    // Replaces every picture with those named in CELL_IMAGE that load from
    // images_dir; a missing or unreadable file is simply left out.
    void load(const QString &images_dir);
    bool has(CellType ct) const;
    // How many of the pictures in CELL_IMAGE loaded.
    int loaded_count() const;

    struct Scaled;
    // Draws tiles of one size for one paint with painter p. Found once per
    // paint, not per cell; keeps what it draws with alive while it exists.
    class Brush
    {
    public:
        // The tile of ct into the tile-sized rectangle at (left, top) over
        // what is already there (source-over); nothing when ct has no picture.
        void draw(CellType ct, int left, int top) const;

    private:
        friend class TileSet;
        Brush(QPainter &p, const TileSet &set, QSize size, std::shared_ptr<const Scaled> scaled);
        QPainter &_p;
        const TileSet &_set;
        QSize _size;
        std::shared_ptr<const Scaled> _scaled; // null: draw each tile from its picture
    };
    // Square tiles of edge c, or tiles of the given size, in p's coordinates.
    Brush brush(QPainter &p, int c) const { return brush(p, QSize(c, c)); }
    Brush brush(QPainter &p, QSize size) const;

private:
    std::shared_ptr<const Scaled> _scaled_for(QSize size) const;

    // Indexed by cell type; null images for pictures that did not load.
    std::array<QImage, CELL_TYPE_SLOTS> _pictures;
    mutable std::mutex _cache_mutex;
    mutable std::vector<std::shared_ptr<const Scaled>> _cache; // most recently used last
};

} // namespace ow
