#pragma once
// How razirava-levels render writes a picture: every byte checked, so that a
// full disk, a file-size limit or a broken pipe is reported with its reason
// and never as a success, and a picture that was there stays as it was
// until the new one is complete.

#include "picture_targets.h"

#include <QByteArray>
#include <QImage>
#include <QIODevice>
#include <QString>

#include <optional>

namespace ow::levels {

// The reason given whenever memory ran out while drawing or encoding.
extern const char *const OUT_OF_MEMORY;

// The picture as PNG bytes, or nothing with the reason in *error ("out of
// memory" when there was too little to encode it). Encoded in memory first:
// Qt's PNG writer ignores a failed write of its last buffer. Taken by value,
// so that a picture handed over is converted for the writer in place.
std::optional<QByteArray> encode_png(QImage image, QString *error);

// Writes `png` where `target` says: into standard output or error (`out`,
// `err`); into a pipe, device or terminal named as the single output; or as
// a regular file, written aside and renamed over the old one. False with
// the reason in *error.
bool write_picture(const PictureTarget &target, const QByteArray &png, QIODevice &out, QIODevice &err, QString *error);

} // namespace ow::levels
