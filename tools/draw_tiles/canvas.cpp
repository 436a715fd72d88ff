/*
 * Pixel drawing on QImage for small sprites and shaded shapes. blank_image() gives a transparent
 * picture, which the other functions change in place, except enlarge(), which returns a scaled
 * copy. Sprites and masks end up in put(), which drops pixels outside the image, while rectangles
 * and lines go through QPainter. A Mask holds a shape apart from its colours, and shade() and
 * outline() turn it into pixels at the same coordinates.
 */
#include "canvas.h"

#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>

QImage blank_image(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined contents until it is filled.
    img.fill(Qt::transparent);
    return img;
}

void put(QImage &img, int x, int y, QRgb colour)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        img.setPixel(x, y, colour);
}

QRgb get(const QImage &img, int x, int y)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        return img.pixel(x, y);
    return qRgba(0, 0, 0, 0);
}

void fill(QImage &img, int x, int y, int w, int h, QRgb colour)
{
    QPainter p(&img);
    // Source mode writes the colour as-is, so transparent fills really clear.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(x, y, w, h, QColor::fromRgba(colour));
}

void hline(QImage &img, int x0, int x1, int y, QRgb colour)
{
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Width 0 is a cosmetic pen, one pixel wide. Both end points are drawn, so x0 = 2 and x1 = 5
    // colour four pixels.
    p.setPen(QPen(QColor::fromRgba(colour), 0));
    p.drawLine(x0, y, x1, y);
}

void vline(QImage &img, int x, int y0, int y1, QRgb colour)
{
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(QPen(QColor::fromRgba(colour), 0));
    p.drawLine(x, y0, x, y1);
}

void bevel(QImage &img, int x, int y, int w, int h, QRgb light, QRgb dark)
{
    hline(img, x, x + w - 1, y, light);
    vline(img, x, y, y + h - 1, light);
    // The dark lines start one pixel in, so the top right and bottom left corners stay light and
    // the bottom right one is dark.
    hline(img, x + 1, x + w - 1, y + h - 1, dark);
    vline(img, x + w - 1, y + 1, y + h - 1, dark);
}

void stamp(QImage &img, const Sprite &rows, const Legend &legend, int ox, int oy)
{
    const std::size_t width = rows.empty() ? 0 : std::strlen(rows.front());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const char *row = rows[y];
        if (std::strlen(row) != width) {
            std::fprintf(stderr, "sprite row %zu is %zu wide, expected %zu: %s\n", y, std::strlen(row), width, row);
            std::abort();
        }
        for (std::size_t x = 0; x < width; ++x) {
            const char c = row[x];
            // A dot leaves the pixel beneath as it was, whereas a transparent legend colour would
            // replace it.
            if (c == '.')
                continue;
            const auto it = legend.find(c);
            if (it == legend.end()) {
                std::fprintf(stderr, "sprite uses '%c' which has no colour\n", c);
                std::abort();
            }
            put(img, ox + int(x), oy + int(y), it->second);
        }
    }
}

Mask::Mask(int width, int height) : _width(width), _height(height), _bits(std::size_t(width * height), false)
{}

// Outside counts as unset, which lets shade() and outline() look one pixel past the edges.
bool Mask::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return false;
    return _bits[std::size_t(y * _width + x)];
}

void Mask::set(int x, int y, bool on)
{
    if (x >= 0 && y >= 0 && x < _width && y < _height)
        _bits[std::size_t(y * _width + x)] = on;
}

// In a full 3 by 3 mask the right column and bottom row turn dark, the other three edge pixels
// light, and the centre keeps `base`.
void shade(QImage &img, const Mask &mask, QRgb light, QRgb base, QRgb dark)
{
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (!mask.at(x, y))
                continue;
            QRgb c = base;
            // Shadow wins over highlight so thin parts still look solid.
            if (!mask.at(x + 1, y) || !mask.at(x, y + 1))
                c = dark;
            else if (!mask.at(x - 1, y) || !mask.at(x, y - 1))
                c = light;
            put(img, x, y, c);
        }
    }
}

void outline(QImage &img, const Mask &mask, QRgb colour)
{
    // Starts and ends one pixel beyond the mask, so a shape touching its border is outlined there
    // too where the image has room. Diagonal neighbours don't count.
    for (int y = -1; y <= mask.height(); ++y) {
        for (int x = -1; x <= mask.width(); ++x) {
            if (mask.at(x, y))
                continue;
            if (mask.at(x - 1, y) || mask.at(x + 1, y) || mask.at(x, y - 1) || mask.at(x, y + 1))
                put(img, x, y, colour);
        }
    }
}

QImage enlarge(const QImage &img, int factor)
{
    // Fast transformation does no smoothing: with factor 3 each pixel becomes a hard-edged 3 by 3
    // block.
    return img.scaled(img.width() * factor, img.height() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
