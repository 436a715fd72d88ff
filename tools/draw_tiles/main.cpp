// Draws the editor's tile pictures and application icon as pixel art and
// writes them as PNG files.
//
//   draw_tiles [IMAGES_DIR [PACKAGING_DIR]] [--preview FILE] [--close-up FILE]
//
// IMAGES_DIR defaults to the repository's images/ folder and PACKAGING_DIR to
// its packaging/ folder. Given --preview or --close-up without folders, it
// writes only those sheets and leaves the committed pictures alone. --preview
// writes a contact sheet of every tile
// enlarged 4x on the editor's board and palette backgrounds, plus a small
// scene that shows whether tiles join up when placed next to each other;
// --close-up writes every tile at 8x for judging single pixels.

#include "canvas.h"
#include "icon_files.h"
#include "palette.h"
#include "tiles.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

bool save(const QImage &img, const QString &path)
{
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "draw_tiles: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), img.width(), img.height());
    return true;
}

QImage tileByName(const char *fileName)
{
    for (const TileArt &t : allTiles())
        if (std::strcmp(t.fileName, fileName) == 0)
            return t.draw();
    return blankImage();
}

// Every tile in a row-wrapped grid, enlarged, either on the board blue with
// black grid lines (as in the level view) or on the plain palette tan.
void drawSheet(QPainter &p, int left, int top, int columns, int scale, bool board)
{
    const int cell = kTile * scale;
    const int pitch = cell + (board ? 1 : 8);
    const auto &tiles = allTiles();
    const int rows = int((tiles.size() + columns - 1) / columns);
    const int w = columns * pitch + (board ? 1 : 8);
    const int h = rows * pitch + (board ? 1 : 8);
    const int margin = board ? 1 : 8;
    p.fillRect(left, top, w, h, QColor::fromRgb(board ? pal::gridLine : pal::paletteTan));
    for (int i = 0; board && i < rows * columns; ++i)
        p.fillRect(left + margin + (i % columns) * pitch, top + margin + (i / columns) * pitch,
                   cell, cell, QColor::fromRgb(pal::board));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int x = left + margin + int(i % columns) * pitch;
        const int y = top + margin + int(i / columns) * pitch;
        p.drawImage(x, y, enlarge(tiles[i].draw(), scale));
    }
}

// A tiny level laid out so that stacked ladders, rows of bricks and bars and
// neighbouring blocks all show their joins.
void drawScene(QPainter &p, int left, int top, int scale)
{
    static const char *const level[] = {
        "......G.........",
        "..====....H..D..",
        "L.....######L###",
        "L..S.......C.L..",
        "L..S..E....C.L.G",
        "####..CC..##^v##",
        "...L..<>.....L..",
        "G..L..$..*...L..",
        "################",
    };
    const QHash<char, const char *> names = {
        {'#', "Brick.png"},         {'S', "SolidBrick.png"},    {'C', "Crate.png"},
        {'D', "Door.png"},          {'E', "Enemy.png"},         {'$', "ScaredBunny.png"},
        {'*', "SmartBunny.png"},    {'G', "Gold.png"},          {'H', "Hero.png"},
        {'L', "Ladder.png"},        {'=', "Bar.png"},           {'^', "MovingBrickUp.png"},
        {'v', "MovingBrickDown.png"}, {'<', "MovingBrickLeft.png"}, {'>', "MovingBrickRight.png"},
    };
    const int cell = kTile * scale;
    const int rows = int(sizeof(level) / sizeof(level[0]));
    const int cols = int(std::strlen(level[0]));
    p.fillRect(left, top, cols * cell, rows * cell, QColor::fromRgb(pal::board));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const char *name = names.value(level[r][c], nullptr);
            if (name)
                p.drawImage(left + c * cell, top + r * cell, enlarge(tileByName(name), scale));
        }
    }
    p.setPen(QColor::fromRgb(pal::gridLine));
    for (int r = 0; r <= rows; ++r)
        p.drawLine(left, top + r * cell, left + cols * cell, top + r * cell);
    for (int c = 0; c <= cols; ++c)
        p.drawLine(left + c * cell, top, left + c * cell, top + rows * cell);
}

// Every tile at 8x on the board colour, big enough to judge single pixels.
QImage drawCloseUp()
{
    const int columns = 5;
    const int scale = 8;
    const int rows = int((allTiles().size() + columns - 1) / columns);
    QImage sheet(columns * (kTile * scale + 1) + 1, rows * (kTile * scale + 1) + 1,
                 QImage::Format_ARGB32);
    QPainter p(&sheet);
    drawSheet(p, 0, 0, columns, scale, true);
    p.end();
    return sheet;
}

QImage drawPreview()
{
    const int columns = 9;
    const int scale = 4;
    QImage sheet(columns * (kTile * scale + 8) + 16, 1500, QImage::Format_ARGB32);
    sheet.fill(QColor(60, 60, 60));
    QPainter p(&sheet);
    drawSheet(p, 8, 8, columns, scale, true);
    drawSheet(p, 8, 8 + 2 * (kTile * scale + 1) + 16, columns, scale, false);
    const int sceneTop = 8 + 2 * (kTile * scale + 1) + 16 + 2 * (kTile * scale + 8) + 8 + 16;
    drawScene(p, 8, sceneTop, 2);
    const int iconTop = sceneTop + 9 * kTile * 2 + 16;
    p.fillRect(8, iconTop, 64 + 16, 64 + 16, QColor::fromRgb(pal::paletteTan));
    p.drawImage(16, iconTop + 8, drawAppIcon(64));
    p.drawImage(8 + 64 + 32, iconTop, drawAppIcon(256));
    p.end();
    return sheet.copy(0, 0, sheet.width(), iconTop + 256 + 8);
}

} // namespace

int main(int argc, char **argv)
{
    QString imagesDir = QStringLiteral(DRAW_TILES_IMAGES_DIR);
    QString packagingDir = QStringLiteral(DRAW_TILES_PACKAGING_DIR);
    QString previewFile;
    QString closeUpFile;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--preview") && i + 1 < argc) {
            previewFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--close-up") && i + 1 < argc) {
            closeUpFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::printf("usage: %s [IMAGES_DIR [PACKAGING_DIR]] [--preview FILE] [--close-up FILE]\n", argv[0]);
            return 0;
        } else if (positional == 0) {
            imagesDir = arg;
            ++positional;
        } else if (positional == 1) {
            packagingDir = arg;
            ++positional;
        } else {
            std::fprintf(stderr, "draw_tiles: unexpected argument %s\n", argv[i]);
            return 2;
        }
    }

    bool ok = true;
    const bool sheets_only = positional == 0 && (!previewFile.isEmpty() || !closeUpFile.isEmpty());
    if (!sheets_only) {
        ok = QDir().mkpath(imagesDir) && QDir().mkpath(packagingDir);
        for (const TileArt &t : allTiles())
            ok = save(t.draw(), QDir(imagesDir).filePath(QString::fromLatin1(t.fileName))) && ok;
        // The sizes of the desktop's hicolor icon theme that the package installs.
        for (const int size : {48, 64, 128, 256})
            ok = save(drawAppIcon(size),
                      QDir(packagingDir).filePath(QStringLiteral("razirava-%1.png").arg(size)))
                && ok;
        ok = write_platform_icons(packagingDir) && ok;
    }
    if (!previewFile.isEmpty())
        ok = save(drawPreview(), previewFile) && ok;
    if (!closeUpFile.isEmpty())
        ok = save(drawCloseUp(), closeUpFile) && ok;
    return ok ? 0 : 1;
}
