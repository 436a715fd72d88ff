// Fuzzes the level-text decoder with arbitrary file contents. Besides the
// sanitizers, it checks that:
// - decoding the bytes and decoding the same text as UTF-16 (when the bytes
//   are valid UTF-8) give the same level;
// - the level encodes to 551 bytes that decode to the same level again.

#include "fuzz_check.h"
#include "level_text.h"

#include <QStringDecoder>

#include <cstdint>

using namespace ow;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Grid from_bytes = decode_grid(bytes);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        require(decode_grid(QStringView(text)) == from_bytes, "UTF-8 bytes and UTF-16 text decode differently");

    const QByteArray encoded = encode_grid(from_bytes);
    // Written out rather than taken from the encoder's own constants: 19 lines
    // of 28 cells and a line end each, whatever was read.
    require(encoded.size() == 551, "encoded size is not 551 bytes");
    require(decode_grid(QByteArrayView(encoded)) == from_bytes, "encode then decode");
    for (const Column &column : from_bytes)
        for (CellType ct : column)
            require(ct != CellType::ERASER && ct != CellType::INVALID, "a cell holds a tool");
    return 0;
}
