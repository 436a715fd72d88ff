#pragma once

#include <QImage>

#include <vector>

// One entry per picture the editor loads from images/. The file name is the
// tile type's name, which is how the editor finds it.
struct TileArt {
    const char *file_name;
    QImage (*draw)();
};

const std::vector<TileArt> &all_tiles();

// The application icon, drawn small and enlarged so it matches the tiles.
QImage draw_app_icon(int size);
