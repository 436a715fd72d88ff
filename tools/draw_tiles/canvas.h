#pragma once

#include <QImage>
#include <QRgb>

#include <map>
#include <vector>

// Small pixel-art helpers. Everything works on whole pixels at integer
// coordinates with no antialiasing, so the tiles stay crisp at their native
// 20 px and when the editor scales them up with nearest-neighbour.

constexpr int TILE_SIZE = 20;

// A transparent ARGB32 canvas; tiles that fill their cell paint over it all.
QImage blank_image(int width = TILE_SIZE, int height = TILE_SIZE);

// Pixels outside the canvas are ignored, which keeps drawing code free of
// bounds checks when shapes touch the edge.
void put(QImage &img, int x, int y, QRgb colour);
QRgb get(const QImage &img, int x, int y);

void fill(QImage &img, int x, int y, int w, int h, QRgb colour);
void hline(QImage &img, int x0, int x1, int y, QRgb colour);
void vline(QImage &img, int x, int y0, int y1, QRgb colour);

// A raised edge: light on the top and left, dark on the bottom and right.
void bevel(QImage &img, int x, int y, int w, int h, QRgb light, QRgb dark);

// Hand-drawn sprites are written as rows of characters; each character is
// looked up in the legend and '.' leaves the pixel untouched. Unknown
// characters or ragged rows abort, since they are always a typo.
using Legend = std::map<char, QRgb>;
using Sprite = std::vector<const char *>;
void stamp(QImage &img, const Sprite &rows, const Legend &legend, int ox = 0, int oy = 0);

// A set of pixels for shapes that are easier to describe by a rule than to
// draw by hand (arrows, rotated bodies, round candy).
class Mask
{
public:
    explicit Mask(int width = TILE_SIZE, int height = TILE_SIZE);
    bool at(int x, int y) const;
    void set(int x, int y, bool on = true);
    int width() const { return _width; }
    int height() const { return _height; }

private:
    int _width;
    int _height;
    std::vector<bool> _bits;
};

// Shade a shape by where its pixels sit: pixels whose top or left neighbour
// lies outside get the highlight, bottom or right the shadow, so any shape
// picks up the shared top-left light without hand-placed shading.
void shade(QImage &img, const Mask &mask, QRgb light, QRgb base, QRgb dark);

// A one-pixel outline hugging the shape. Only edge neighbours count, which
// turns diagonal edges into clean single-pixel staircases.
void outline(QImage &img, const Mask &mask, QRgb colour);

// Nearest-neighbour enlargement for icons and previews.
QImage enlarge(const QImage &img, int factor);
