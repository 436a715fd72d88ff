#pragma once
// razirava-levels diff: what changed between two versions of a level, cell
// by cell, where each changed cell's character stands in the new file; and,
// for git, a level as one line per cell (--textconv), so that git's own diff
// of two versions shows each changed cell with its place and both types.

#include "command_kit.h"

namespace ow::levels {

// Returns the exit status, as diff(1) does: 0 when the levels are the same,
// 1 when they differ, 2 for a usage error, a file that cannot be read or a
// report that cannot be written. --textconv: 0, or 2 when nothing could be
// written.
int run_diff(const CommandCall &call);

} // namespace ow::levels
