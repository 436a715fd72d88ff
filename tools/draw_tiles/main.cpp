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

bool _save(const QImage &img, const QString &path)
{
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "draw_tiles: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), img.width(), img.height());
    return true;
}

QImage _tile_by_name(const char *file_name)
{
    for (const TileArt &t : all_tiles())
        if (std::strcmp(t.file_name, file_name) == 0)
            return t.draw();
    return blank_image();
}

// Every tile in a row-wrapped grid, enlarged, either on the board blue with
// black grid lines (as in the level view) or on the plain palette tan.
void _draw_sheet(QPainter &p, int left, int top, int columns, int scale, bool board)
{
    const int cell = TILE_SIZE * scale;
    const int pitch = cell + (board ? 1 : 8);
    const auto &tiles = all_tiles();
    const int rows = int((tiles.size() + columns - 1) / columns);
    const int w = columns * pitch + (board ? 1 : 8);
    const int h = rows * pitch + (board ? 1 : 8);
    const int margin = board ? 1 : 8;
    p.fillRect(left, top, w, h, QColor::fromRgb(board ? pal::GRID_LINE : pal::PALETTE_TAN));
    for (int i = 0; board && i < rows * columns; ++i)
        p.fillRect(left + margin + (i % columns) * pitch, top + margin + (i / columns) * pitch, cell, cell,
                   QColor::fromRgb(pal::BOARD));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int x = left + margin + int(i % columns) * pitch;
        const int y = top + margin + int(i / columns) * pitch;
        p.drawImage(x, y, enlarge(tiles[i].draw(), scale));
    }
}

// A tiny level laid out so that stacked ladders, rows of bricks and bars and
// neighbouring blocks all show their joins.
void _draw_scene(QPainter &p, int left, int top, int scale)
{
    static const char *const level[] = {
        "......G.........", "..====....H..D..", "L.....######L###", "L..S.......C.L..", "L..S..E....C.L.G",
        "####..CC..##^v##", "...L..<>.....L..", "G..L..$..*...L..", "################",
    };
    const QHash<char, const char *> names = {
        {'#', "Brick.png"},
        {'S', "SolidBrick.png"},
        {'C', "Crate.png"},
        {'D', "Door.png"},
        {'E', "Enemy.png"},
        {'$', "ScaredBunny.png"},
        {'*', "SmartBunny.png"},
        {'G', "Gold.png"},
        {'H', "Hero.png"},
        {'L', "Ladder.png"},
        {'=', "Bar.png"},
        {'^', "MovingBrickUp.png"},
        {'v', "MovingBrickDown.png"},
        {'<', "MovingBrickLeft.png"},
        {'>', "MovingBrickRight.png"},
    };
    const int cell = TILE_SIZE * scale;
    const int rows = int(sizeof(level) / sizeof(level[0]));
    const int cols = int(std::strlen(level[0]));
    p.fillRect(left, top, cols * cell, rows * cell, QColor::fromRgb(pal::BOARD));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const char *name = names.value(level[r][c], nullptr);
            if (name)
                p.drawImage(left + c * cell, top + r * cell, enlarge(_tile_by_name(name), scale));
        }
    }
    p.setPen(QColor::fromRgb(pal::GRID_LINE));
    for (int r = 0; r <= rows; ++r)
        p.drawLine(left, top + r * cell, left + cols * cell, top + r * cell);
    for (int c = 0; c <= cols; ++c)
        p.drawLine(left + c * cell, top, left + c * cell, top + rows * cell);
}

// Every tile at 8x on the board colour, big enough to judge single pixels.
QImage _draw_close_up()
{
    const int columns = 5;
    const int scale = 8;
    const int rows = int((all_tiles().size() + columns - 1) / columns);
    QImage sheet(columns * (TILE_SIZE * scale + 1) + 1, rows * (TILE_SIZE * scale + 1) + 1, QImage::Format_ARGB32);
    QPainter p(&sheet);
    _draw_sheet(p, 0, 0, columns, scale, true);
    p.end();
    return sheet;
}

QImage _draw_preview()
{
    const int columns = 9;
    const int scale = 4;
    QImage sheet(columns * (TILE_SIZE * scale + 8) + 16, 1500, QImage::Format_ARGB32);
    sheet.fill(QColor(60, 60, 60));
    QPainter p(&sheet);
    _draw_sheet(p, 8, 8, columns, scale, true);
    _draw_sheet(p, 8, 8 + 2 * (TILE_SIZE * scale + 1) + 16, columns, scale, false);
    const int scene_top = 8 + 2 * (TILE_SIZE * scale + 1) + 16 + 2 * (TILE_SIZE * scale + 8) + 8 + 16;
    _draw_scene(p, 8, scene_top, 2);
    const int icon_top = scene_top + 9 * TILE_SIZE * 2 + 16;
    p.fillRect(8, icon_top, 64 + 16, 64 + 16, QColor::fromRgb(pal::PALETTE_TAN));
    p.drawImage(16, icon_top + 8, draw_app_icon(64));
    p.drawImage(8 + 64 + 32, icon_top, draw_app_icon(256));
    p.end();
    return sheet.copy(0, 0, sheet.width(), icon_top + 256 + 8);
}

} // namespace

int main(int argc, char **argv)
{
    QString images_dir = QStringLiteral(DRAW_TILES_IMAGES_DIR);
    QString packaging_dir = QStringLiteral(DRAW_TILES_PACKAGING_DIR);
    QString preview_file;
    QString close_up_file;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--preview") && i + 1 < argc) {
            preview_file = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--close-up") && i + 1 < argc) {
            close_up_file = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::printf("usage: %s [IMAGES_DIR [PACKAGING_DIR]] [--preview FILE] [--close-up FILE]\n", argv[0]);
            return 0;
        } else if (positional == 0) {
            images_dir = arg;
            ++positional;
        } else if (positional == 1) {
            packaging_dir = arg;
            ++positional;
        } else {
            std::fprintf(stderr, "draw_tiles: unexpected argument %s\n", argv[i]);
            return 2;
        }
    }

    bool ok = true;
    const bool sheets_only = positional == 0 && (!preview_file.isEmpty() || !close_up_file.isEmpty());
    if (!sheets_only) {
        ok = QDir().mkpath(images_dir) && QDir().mkpath(packaging_dir);
        for (const TileArt &t : all_tiles())
            ok = _save(t.draw(), QDir(images_dir).filePath(QString::fromLatin1(t.file_name))) && ok;
        // The sizes of the desktop's hicolor icon theme that the package installs.
        for (const int size : {48, 64, 128, 256})
            ok = _save(draw_app_icon(size), QDir(packaging_dir).filePath(QStringLiteral("razirava-%1.png").arg(size)))
                && ok;
        ok = write_platform_icons(packaging_dir) && ok;
    }
    if (!preview_file.isEmpty())
        ok = _save(_draw_preview(), preview_file) && ok;
    if (!close_up_file.isEmpty())
        ok = _save(_draw_close_up(), close_up_file) && ok;
    return ok ? 0 : 1;
}
