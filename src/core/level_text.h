#pragma once
// The level text: 19 lines of 28 cell characters, each line ended by LF.
// It is both the file format and the body the level server sends.

#include "level_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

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

// The level text of the current level.
QByteArray _encode_level();
// Replaces the current level, and its counters, in one step.
void _decode_level(QStringView data);

} // namespace ow
