#pragma once
// razirava-levels merge: a three-way merge of level files, cell by cell, on
// its own or as git's merge driver. The result is always a level as the
// editor writes it (ours wherever a conflict is), in the line ends of ours;
// conflicts go to standard error in the form of check's findings. Versions
// that are not plain levels are merged line by line by git merge-file.

#include <QIODevice>
#include <QStringList>

namespace ow::levels {

// One line each, without "Usage: ".
extern const char *const MERGE_SYNOPSIS;
extern const char *const MERGE_DRIVER_SYNOPSIS;

// `arguments` start with the command's own name ("merge"). Returns the exit
// status: 0 for a clean merge, 1 for one with conflicts, 2 for a usage error
// or a file that could not be read or written.
int run_merge(const QStringList &arguments, QIODevice &out, QIODevice &err);

} // namespace ow::levels
