#pragma once
// The picture `render --route` draws of a level: render's picture with the
// run `route` finds drawn over it, or, for a level that cannot be finished,
// every cell its errors name framed. render and review both draw it from
// here, so the picture on a review page is the one render writes.

#include "board_painter.h"
#include "route_command.h"

#include <QString>
#include <QStringList>

namespace ow::levels {

// Adds the plan to the scene: its run (the line and each candy's number),
// or, when it has none, a frame round every cell an error names (both
// candies of a candy trap, the door and the candy that strands the bear,
// ...).
void add_route(BoardScene &scene, const RoutePlan &plan);

// Why a picture of the plan shows no run, for what its frames cannot show:
// for each error that names no cell, its message and rule, "line L, column
// C: MESSAGE [RULE]" (no place for a finding about the whole file); the
// words of NO_RUN_MESSAGE when no error says why. Empty for a plan with a
// run and for one whose every error is framed.
QStringList unframed_reasons(const RoutePlan &plan);

} // namespace ow::levels
