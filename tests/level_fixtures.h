#pragma once
// Small levels for tests, written as rows of level text: missing rows and
// missing cells at the end of a row are empty.

#include "level_state.h"
#include "level_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <initializer_list>

// 19 lines of 28 characters, each ended by LF.
inline QString level_text(const QStringList &rows)
{
    QString text;
    for (int y = 0; y < ow::GRID_HEIGHT; ++y)
        text +=
            (y < rows.size() ? rows[y] : QString()).leftJustified(ow::GRID_WIDTH, QLatin1Char(' ')) + QLatin1Char('\n');
    return text;
}

// A level cut into solid rock: row 0 is open ground for the bear, every row
// below is solid brick but where `rows` says otherwise (pits, shafts).
inline QString rock_level_text(const QStringList &rows)
{
    QStringList full;
    for (int y = 0; y < ow::GRID_HEIGHT; ++y)
        full << (y < rows.size() ? rows[y] : QString())
                    .leftJustified(ow::GRID_WIDTH, y == 0 ? QLatin1Char(' ') : QLatin1Char('#'));
    return level_text(full);
}

// The same as the bytes of a level file.
inline QByteArray level_file_bytes(const QStringList &rows)
{
    return level_text(rows).toUtf8();
}

// Every placeable type somewhere, several bears and doors, and a misaligned
// row, so that a picture of it shows the decoder's reading of the file.
inline QStringList misaligned_level_rows()
{
    return {
        QStringLiteral("|-*@E12^v<>#GPD"),          QStringLiteral(""),
        QStringLiteral("   P      D  G    ###  |"), QStringLiteral("short row"),
        QStringLiteral("vvvv>>>>><<<^^^"),
    };
}

// A cell of a level text to change: where, and the character it gets.
struct LevelCell {
    int x;
    int y;
    char ch;
};

// `level` (19 lines of 28 characters, LF line ends) with the given cells changed.
inline QByteArray with_cells(QByteArray level, std::initializer_list<LevelCell> cells)
{
    for (const LevelCell &cell : cells)
        level[cell.y * (ow::GRID_WIDTH + 1) + cell.x] = cell.ch;
    return level;
}

// `level` (LF line ends) with git's conflict markers around its second row,
// as git's line merge leaves a file when both sides changed that row.
inline QByteArray with_conflict_markers(const QByteArray &level)
{
    const int row = ow::GRID_WIDTH + 1;
    return level.left(row) + "<<<<<<< HEAD\n" + level.mid(row, row) + "=======\n"
        + with_cells(level, {{0, 1, '#'}}).mid(row, row) + ">>>>>>> feature\n" + level.mid(2 * row);
}

// The same text with CR LF line ends, as a Windows checkout or
// core.autocrlf writes it.
inline QByteArray crlf_lines(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Every placeable type but the eraser, in palette order, cell after cell
// over the whole grid: every picture shows, and the most a paint can draw.
inline ow::Grid every_type_grid()
{
    ow::Grid g = ow::create_grid();
    std::size_t i = 0;
    for (ow::Column &column : g)
        for (ow::CellType &ct : column)
            ct = ow::PLACEABLE_TYPES[i++ % (ow::PLACEABLE_TYPES.size() - 1)];
    return g;
}

// Replaces the level state's level, as opening a file does.
inline void load_rows(const QStringList &rows)
{
    ow::_decode_level(level_text(rows));
}

inline int count_cells(const ow::Grid &grid, ow::CellType ct)
{
    int n = 0;
    for (const ow::Column &column : grid)
        for (ow::CellType c : column)
            n += c == ct;
    return n;
}

inline int count_cells(ow::CellType ct)
{
    return count_cells(ow::grid(), ct);
}
