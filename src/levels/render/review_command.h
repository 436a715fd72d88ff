#pragma once
// razirava-levels review: every level a git change touches, drawn before and
// after as render draws it, with its run and its verdict, on one HTML page
// that stands alone; and its summary as Markdown for a CI job.

#include "command_kit.h"

namespace ow::levels {

// Returns the exit status: 0 when the page was written and no changed level
// got worse, 1 when one did, 2 for a usage error, no repository, an unknown
// revision, a page or summary that cannot be written.
int run_review(const CommandCall &call);

} // namespace ow::levels
