#pragma once
// razirava-levels route: can the level be finished? One run from the bear
// through every candy to the door, or the findings that say why there is
// none. render --route draws the same answer.

#include "command_kit.h"
#include "level_checks.h"
#include "level_route.h"

#include <QStringView>

#include <vector>

namespace ow::levels {

// The answer for one level file's text (as read_level_file() gives it).
// A level that check finds an error in has no run: a second bear or door, a
// garbled file or a candy out of reach leaves nothing to finish.
struct RoutePlan {
    LevelRoute route;                 // empty unless the level can be finished
    std::vector<LevelFinding> errors; // check's errors, in report order
    // The level has no run although check found no error in it.
    bool unfinished_without_finding() const { return errors.empty() && !route.found(); }
};
RoutePlan plan_route(QStringView text);

// What the lines form says when no finding names the reason.
extern const char *const NO_RUN_MESSAGE;

// Returns the exit status: 0 with a run, 1 when there is none, 2 for a usage
// error, a file that cannot be read or output that cannot be written.
int run_route(const CommandCall &call);

} // namespace ow::levels
