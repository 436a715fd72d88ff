#pragma once
// razirava-levels merge: a three-way merge of level files, cell by cell, on
// its own or as git's merge driver. The result is always a level as the
// editor writes it (ours wherever a conflict is), in the line ends of ours;
// conflicts go to standard error in the form of check's findings. Versions
// that are not plain levels are merged line by line by git merge-file.

#include "command_kit.h"

namespace ow::levels {

// Returns the exit status: 0 for a clean merge, 1 for one with conflicts, 2
// for a usage error, trouble with git or a result that could not be written.
int run_merge(const CommandCall &call);

} // namespace ow::levels
