#include "picture_writing.h"

#include "level_file.h"
#include "output_file.h"

#include <QImageWriter>

#include <new>
#include <utility>

namespace ow::levels {

namespace {

// Memory to write a PNG into that fails the write when memory runs out
// instead of throwing: the write is called from inside libpng, whose C code
// an exception would leave half-way; a failed write is an error libpng
// reports in its own way, and Qt's writer then says the picture was not
// written.
class _MemoryDevice final : public QIODevice
{
public:
    explicit _MemoryDevice(QByteArray &bytes) : _bytes(bytes) {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        try {
            _bytes.append(data, size);
        } catch (const std::bad_alloc &) {
            return -1;
        }
        return size;
    }

private:
    QByteArray &_bytes;
};

} // namespace

const char *const OUT_OF_MEMORY = "out of memory";

std::optional<QByteArray> encode_png(QImage image, QString *error)
{
    // Qt's PNG writer takes these formats row by row as they are, and copies
    // each row of any other into a format of these first, without looking
    // whether the copy got memory: with none, libpng reads a row from
    // nowhere and the program dies. So the picture is converted here, where
    // a failure can be seen; and by hand, in place: Qt converts a picture
    // this large on its thread pool and waits forever when no thread can be
    // started for it, which is when memory runs out.
    if (!image.isNull() && image.format() == QImage::Format_ARGB32_Premultiplied) {
        for (int y = 0; y < image.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            if (!line) { // a picture shared elsewhere, and no memory to copy it
                *error = QString::fromLatin1(OUT_OF_MEMORY);
                return std::nullopt;
            }
            for (int x = 0; x < image.width(); ++x)
                line[x] = qUnpremultiply(line[x]);
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32);
    } else if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        image = std::move(image).convertToFormat(format);
    }
    if (image.isNull()) {
        *error = QString::fromLatin1(OUT_OF_MEMORY);
        return std::nullopt;
    }
    QByteArray png;
    _MemoryDevice buffer(png);
    buffer.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        // Writing into memory fails only when memory runs out.
        *error = writer.error() == QImageWriter::UnsupportedFormatError ? writer.errorString()
                                                                        : QString::fromLatin1(OUT_OF_MEMORY);
        return std::nullopt;
    }
    return png;
}

bool write_picture(const PictureTarget &target, const QByteArray &png, QIODevice &out, QIODevice &err, QString *error)
{
    switch (target.kind) {
    case PictureTarget::Kind::STANDARD_OUTPUT:
        return write_all(out, png, error);
    case PictureTarget::Kind::STANDARD_ERROR:
        return write_all(err, png, error);
    case PictureTarget::Kind::NAMED:
    case PictureTarget::Kind::IN_FOLDER:
        break;
    }
    // In a folder, a name that is taken by something else is that picture's
    // failure: the run goes on with the others instead of waiting on a pipe.
    return write_output_file(target.path, target.kind == PictureTarget::Kind::IN_FOLDER, png, error);
}

} // namespace ow::levels
