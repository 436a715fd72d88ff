#pragma once
// razirava-levels resolve: finishes a merge that git did line by line
// because the level merge driver did not run (not set up for this clone, a
// Git GUI, a merge on a hosting service's server). Reads the three versions
// of each conflicted level file from git's index, merges them as `merge`
// does, writes the result to the work tree and stages it when it is clean.

#include "command_kit.h"

namespace ow::levels {

// Returns the exit status: 0 when every file was merged cleanly and staged,
// 1 when one still has conflicts or had to be left as git left it, 2 for a
// usage error, a PATH without a conflict, trouble with git or a file or a
// report that could not be written.
int run_resolve(const CommandCall &call);

} // namespace ow::levels
