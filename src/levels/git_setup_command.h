#pragma once
// razirava-levels git-setup: makes git merge level files with `merge` and
// show their changes cell by cell with `diff`. With PATTERNs it registers
// both drivers in git's config and names them for those files in the work
// tree's .gitattributes; without, it reports whether the drivers the
// attributes name are configured, since git silently merges line by line
// when they are not.

#include <QIODevice>
#include <QStringList>

namespace ow::levels {

// One line, without "Usage: ".
extern const char *const GIT_SETUP_SYNOPSIS;

// The name both drivers have in git's config and in .gitattributes.
extern const char *const GIT_DRIVER_NAME;

// `arguments` start with the command's own name ("git-setup"). The drivers
// run this very program, so an application object must exist (it knows the
// program's path). Returns the exit status: 0 when set up (or, without
// PATTERN, when every driver named is configured), 1 when a driver named is
// not configured, 2 for a usage error or trouble with git or a file.
int run_git_setup(const QStringList &arguments, QIODevice &out, QIODevice &err);

} // namespace ow::levels
