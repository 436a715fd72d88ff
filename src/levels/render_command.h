#pragma once
// razirava-levels render: level files as PNG pictures, drawn by the very
// function the editor's board draws with, so they match it pixel for pixel.
// Needs no display or window system.

#include <QStringList>

namespace ow {

// `arguments` are those after the word "render". Returns the exit status:
// 0 when every picture was written, 2 for a usage error, a file that cannot
// be read as a level, missing tile pictures or a picture that cannot be
// written (the other files are still rendered).
int run_render(const QStringList &arguments);

} // namespace ow
