#pragma once
// The level text: 19 lines of 28 cell characters, each line ended by LF.
// It is both the file format and the body the level server sends.

#include "grid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

namespace ow {

// Always 19 * 29 = 551 bytes, plain ASCII.
constexpr int LEVEL_TEXT_SIZE = GRID_HEIGHT * (GRID_WIDTH + 1);

QByteArray encode_grid(const Grid &grid);

// Reads the text as a stream of cell characters: anything outside the
// alphabet (line ends, a byte-order mark, any other character) is skipped
// without moving the position, and everything after the 532nd cell is
// ignored. Over UTF-8 bytes and over UTF-16 units of the same valid text the
// result is the same, since the alphabet is ASCII.
Grid decode_grid(QStringView data);
Grid decode_grid(QByteArrayView data);

constexpr int GRID_CELLS = GRID_WIDTH * GRID_HEIGHT;

// Which character filled each cell, for reports that point into the text:
// index[k] is the position in the text (in UTF-16 units) of the character
// that filled the k-th cell in filling order (row by row, each from x = 0),
// for the `filled` cells the text reached.
struct CellSources {
    std::array<qsizetype, GRID_CELLS> index;
    int filled = 0;
};
// The same decoding as above, by the same loop, also telling where each cell came from.
Grid decode_grid(QStringView data, CellSources *sources);

// The level text of the current level.
QByteArray _encode_level();
// Replaces the current level, and its counters, in one step.
void _decode_level(QStringView data);

} // namespace ow
