#include "level_text.h"

#include "level_state.h"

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

// One loop for every caller, so that whoever asks where a cell came from
// gets the answer the decoder itself acted on. `on_cell` sees the index of
// each character that fills a cell; the plain decoder passes a no-op.
template <typename Units, typename OnCell>
Grid _decode_units(const Units &data, OnCell on_cell)
{
    Grid decoded = create_grid();
    int x = 0;
    int y = 0;
    for (qsizetype i = 0, size = data.size(); i < size; ++i) {
        if (y >= GRID_HEIGHT)
            break;
        const unsigned code = _code_of(data[i]);
        if (code > 0x7f)
            continue;
        const CellType ct = char_to_type(static_cast<char>(code));
        if (ct == CellType::INVALID)
            continue;
        decoded[x][y] = ct;
        on_cell(i);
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
    return _decode_units(data, [](qsizetype) {});
}

Grid decode_grid(QByteArrayView data)
{
    return _decode_units(data, [](qsizetype) {});
}

Grid decode_grid(QStringView data, CellSources *sources)
{
    sources->filled = 0;
    return _decode_units(data, [sources](qsizetype i) { sources->index[sources->filled++] = i; });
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
