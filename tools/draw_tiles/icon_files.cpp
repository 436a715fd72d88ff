#include "icon_files.h"

#include "tiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

QByteArray _png(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return bytes;
}

void _append_le16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void _append_le32(QByteArray &out, quint32 value)
{
    _append_le16(out, value & 0xffff);
    _append_le16(out, value >> 16);
}

void _append_be32(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

// The pixel-art icon needs at least one 20 px cell; smaller sizes are the
// smallest whole icon scaled down, which is what the system would do anyway.
QImage _icon_at(int size)
{
    if (size >= 20)
        return draw_app_icon(size);
    return draw_app_icon(20).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool _write(const QByteArray &bytes, const QString &path)
{
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "draw_tiles: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(bytes.size()));
    return true;
}

} // namespace

QByteArray ico_file(const std::vector<QImage> &pictures)
{
    const int HEADER_SIZE = 6;
    const int ENTRY_SIZE = 16;
    QByteArray out;
    _append_le16(out, 0); // reserved
    _append_le16(out, 1); // 1 = icon, 2 = cursor
    _append_le16(out, quint32(pictures.size()));
    QByteArray data;
    quint32 offset = HEADER_SIZE + ENTRY_SIZE * quint32(pictures.size());
    for (const QImage &picture : pictures) {
        if (picture.width() < 1 || picture.width() > 256 || picture.height() != picture.width())
            return QByteArray();
        const QByteArray png = _png(picture);
        // A size of 256 does not fit the byte and is written as 0.
        out.append(char(picture.width() & 0xff));
        out.append(char(picture.height() & 0xff));
        out.append(char(0));   // no palette
        out.append(char(0));   // reserved
        _append_le16(out, 1);  // colour planes
        _append_le16(out, 32); // bits per pixel
        _append_le32(out, quint32(png.size()));
        _append_le32(out, offset);
        offset += quint32(png.size());
        data += png;
    }
    return out + data;
}

QByteArray icns_file(const std::vector<QImage> &pictures)
{
    QByteArray entries;
    for (const QImage &picture : pictures) {
        const char *type = nullptr;
        switch (picture.height() == picture.width() ? picture.width() : 0) {
        case 16:
            type = "icp4";
            break;
        case 32:
            type = "icp5";
            break;
        case 64:
            type = "icp6";
            break;
        case 128:
            type = "ic07";
            break;
        case 256:
            type = "ic08";
            break;
        case 512:
            type = "ic09";
            break;
        case 1024:
            type = "ic10";
            break;
        default:
            return QByteArray();
        }
        const QByteArray png = _png(picture);
        entries.append(type, 4);
        _append_be32(entries, quint32(png.size() + 8)); // the length counts the entry's own header
        entries += png;
    }
    QByteArray out("icns", 4);
    _append_be32(out, quint32(entries.size() + 8));
    return out + entries;
}

bool write_platform_icons(const QString &packaging_dir)
{
    const QDir dir(packaging_dir);
    if (!dir.mkpath(QStringLiteral("windows")) || !dir.mkpath(QStringLiteral("macos")))
        return false;
    std::vector<QImage> ico;
    for (int size : {16, 24, 32, 48, 64, 256})
        ico.push_back(_icon_at(size));
    std::vector<QImage> icns;
    for (int size : {16, 32, 64, 128, 256, 512})
        icns.push_back(_icon_at(size));
    const bool ico_ok = _write(ico_file(ico), dir.filePath(QStringLiteral("windows/razirava.ico")));
    const bool icns_ok = _write(icns_file(icns), dir.filePath(QStringLiteral("macos/razirava.icns")));
    return ico_ok && icns_ok;
}
