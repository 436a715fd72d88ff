#include "level_text.h"

namespace ow {

namespace {

unsigned _code_of(QChar unit)
{
    return unit.unicode();
}

unsigned _code_of(char unit)
{
    return static_cast<unsigned char>(unit);
}

template <typename Units>
Grid _decode_units(const Units &data)
{
    Grid decoded = create_grid();
    int x = 0;
    int y = 0;
    for (auto unit : data) {
        if (y >= GRID_HEIGHT)
            break;
        const unsigned code = _code_of(unit);
        if (code > 0x7f)
            continue;
        const CellType ct = char_to_type(static_cast<char>(code));
        if (ct == CellType::INVALID)
            continue;
        decoded[x][y] = ct;
        if (++x == GRID_WIDTH) {
            x = 0;
            ++y;
        }
    }
    return decoded;
}

} // namespace

QByteArray encode_grid(const Grid &grid)
{
    QByteArray text(LEVEL_TEXT_SIZE, '\n');
    char *out = text.data();
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x)
            *out++ = get_cell_char(grid[x][y]);
        ++out; // the line's LF is already there
    }
    return text;
}

Grid decode_grid(QStringView data)
{
    return _decode_units(data);
}

Grid decode_grid(QByteArrayView data)
{
    return _decode_units(data);
}

QByteArray _encode_level()
{
    return encode_grid(copy_grid());
}

void _decode_level(QStringView data)
{
    // Built aside, then swapped in as one change.
    replace_level(decode_grid(data));
}

} // namespace ow
