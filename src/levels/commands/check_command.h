#pragma once
// razirava-levels check: reads each level file as the editor's Open does and
// reports what the level checks find, one finding per line in the form
// compilers use (FILE:LINE:COLUMN: SEVERITY: MESSAGE [RULE]) or as one JSON
// array, with a summary line on standard error.

#include "command_kit.h"

namespace ow::levels {

// Returns the exit status: 0 when no finding is an error, 1 when one is, 2
// for a usage error, a file that could not be read (every file is still
// checked) or a report that could not be written.
int run_check(const CommandCall &call);

} // namespace ow::levels
