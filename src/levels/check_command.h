#pragma once
// razirava-levels check: reads each level file as the editor's Open does and
// reports what the level checks find, one finding per line in the form
// compilers use (FILE:LINE:COLUMN: SEVERITY: MESSAGE [RULE]) or as one JSON
// array, with a summary line on standard error.

#include <QIODevice>
#include <QStringList>

namespace ow::levels {

// `arguments` start with the command's own name ("check"). Returns the exit
// status: 0 when no finding is an error, 1 when one is, 2 for a usage error
// or a file that could not be read (every file is still checked).
int run_check(const QStringList &arguments, QIODevice &out, QIODevice &err);

} // namespace ow::levels
