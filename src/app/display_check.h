#pragma once
// Whether the editor has a display to show its window on, asked before Qt
// is. Qt's platform plugins for X11 and Wayland abort the process when they
// cannot connect (with a hint to reinstall and a core dump), which is all a
// user started over ssh or from a service would see.

#include <QString>

namespace ow {

// Why no window can be shown here, as one line for the user; empty when one
// can, and whenever Qt was asked for a platform other than X11 or Wayland
// (offscreen, a framebuffer, VNC), or runs on Windows or macOS, whose own
// platform is always there: Qt then decides for itself. `argc` and `argv` as
// main() got them, for Qt's own -platform option.
QString missing_display(int argc, char *argv[]);

} // namespace ow
