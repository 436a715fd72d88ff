#pragma once
// Reads the review marks off a picture of the board: where each marked
// cell's frame lies at a cell size and screen density, and whether a marked
// picture is the plain one but for those frames. Shared by the painting
// tests and the tests of render --diff.

#include "board_geometry.h"
#include "board_painter.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtMath>

// The board as a screen of the given density shows it, with nothing under it.
inline QImage paint_at(const ow::BoardScene &scene, qreal ratio, const ow::TileSet &tiles)
{
    const QSize size = ow::board_size(scene.cell_size);
    QImage image(qCeil(size.width() * ratio), qCeil(size.height() * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ow::paint_board(p, scene, tiles);
    return image;
}

// Cell (x, y) with the lines on all four sides, in device pixels.
inline QRect cell_with_lines(QPoint cell, int c, qreal ratio)
{
    const int line = ow::device_line_width(ratio);
    return QRect(QPoint(ow::device_edge(cell.x() * c, ratio), ow::device_edge(cell.y() * c, ratio)),
                 QPoint(ow::device_edge((cell.x() + 1) * c, ratio) + line - 1,
                        ow::device_edge((cell.y() + 1) * c, ratio) + line - 1));
}

// The part of it the band leaves showing: band board pixels in from each of
// the two lines, the lines themselves counted; none where the band meets
// itself and the cell is filled whole.
inline QRect inside_band(QPoint cell, int c, qreal ratio, int band)
{
    const QRect inside(QPoint(ow::device_edge(cell.x() * c + band, ratio), ow::device_edge(cell.y() * c + band, ratio)),
                       QPoint(ow::device_edge((cell.x() + 1) * c + 1 - band, ratio) - 1,
                              ow::device_edge((cell.y() + 1) * c + 1 - band, ratio) - 1));
    return inside.isValid() ? inside : QRect();
}

// Against the plain picture, pixel by pixel: the band round each of `framed`
// is the mark colour, inside it the cell shows as ever, and every other
// pixel is the plain picture's. Empty when so; else what differs first.
inline QString marks_problem(const QImage &marked, const QImage &plain, const QList<QPoint> &framed, int c, qreal ratio,
                             int band)
{
    if (marked.size() != plain.size())
        return QStringLiteral("the marked picture has another size");
    QList<QRect> frames;
    QList<QRect> insides;
    for (const QPoint &cell : framed) {
        frames << cell_with_lines(cell, c, ratio);
        insides << inside_band(cell, c, ratio, band);
    }
    const auto at = [](int x, int y) { return QStringLiteral("pixel (%1, %2)").arg(x).arg(y); };
    bool any_mark = false;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) {
            const QPoint pixel(x, y);
            // Neighbours' frames overlap on the line they share.
            bool in_frame = false;
            bool in_band = false;
            for (qsizetype i = 0; i < frames.size(); ++i)
                if (frames[i].contains(pixel)) {
                    in_frame = true;
                    in_band = in_band || !insides[i].contains(pixel);
                }
            if (in_band) {
                any_mark = true;
                if (marked.pixel(x, y) != ow::MARK_COLOUR)
                    return at(x, y) + QStringLiteral(" of a frame is not the mark colour");
            } else if (marked.pixel(x, y) != plain.pixel(x, y)) {
                return at(x, y) + (in_frame ? QStringLiteral(" inside a frame") : QString())
                    + QStringLiteral(" differs from the plain picture");
            }
        }
    if (any_mark == framed.isEmpty())
        return QStringLiteral("no frame at all");
    return QString();
}
