#pragma once
// razirava-levels render: draws each level file as the editor shows it and
// writes the pictures as PNG files (or one to standard output).

#include <QIODevice>
#include <QStringList>

namespace ow::levels {

// `arguments` start with the command's own name ("render"). Returns the exit
// status: 0 when every picture was written, 2 for a usage error or any
// failure.
int run_render(const QStringList &arguments, QIODevice &out, QIODevice &err);

} // namespace ow::levels
