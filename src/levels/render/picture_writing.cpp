#include "picture_writing.h"

#include "level_file.h"
#include "output_file.h"

#include <QBuffer>
#include <QImageWriter>

namespace ow::levels {

const char *const OUT_OF_MEMORY = "out of memory";

std::optional<QByteArray> encode_png(const QImage &image, QString *error)
{
    if (image.isNull()) {
        *error = QString::fromLatin1(OUT_OF_MEMORY);
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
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
