#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

// The application icon in the containers Windows and macOS want, each entry a
// PNG: .ico for the Windows program and its installer, .icns for the macOS
// bundle. Both formats have held PNG entries since Windows Vista and Mac OS X
// 10.5, so no older bitmap encodings are written.

// An .ico file of square pictures, 1 to 256 px each.
QByteArray ico_file(const std::vector<QImage> &pictures);

// An .icns file of square pictures; each size must be one .icns has a PNG
// slot for: 16, 32, 64, 128, 256, 512 or 1024 px. Empty on any other size.
QByteArray icns_file(const std::vector<QImage> &pictures);

// Draws the icon at the sizes each platform asks for and writes
// PACKAGING_DIR/windows/razirava.ico and PACKAGING_DIR/macos/razirava.icns.
bool write_platform_icons(const QString &packaging_dir);
