#pragma once
// One sentence on each rule of the level checks, for reports that describe
// their rules (SARIF). The names and severities are the core's own; a rule
// added there without a sentence here fails the build (-Wswitch).

#include "level_checks.h"

namespace ow::levels {

const char *rule_description(LevelRule rule);

} // namespace ow::levels
