#pragma once
// razirava-levels git-setup: makes git merge level files with `merge` and
// show their changes cell by cell with `diff`. With PATTERNs it registers
// both drivers in git's config and names them for those files in the work
// tree's .gitattributes; without, it reports whether the drivers the
// attributes name are configured, since git silently merges line by line
// when they are not.

#include "command_kit.h"

namespace ow::levels {

// The name both drivers have in git's config and in .gitattributes.
extern const char *const GIT_DRIVER_NAME;

// The drivers run this very program, so it needs an application object (which
// knows the program's path). Returns the exit status: 0 when set up (or, without
// PATTERN, when every driver named is configured), 1 when a driver named is
// not configured, 2 for a usage error or trouble with git or a file.
int run_git_setup(const CommandCall &call);

} // namespace ow::levels
