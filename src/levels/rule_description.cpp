/*
 * Gives each level-check rule a fixed sentence, which the SARIF report writes as the rule's short
 * description once its results are done.
 */
#include "rule_description.h"

namespace ow::levels {

const char *rule_description(LevelRule rule)
{
    // No default label here: with one, -Wswitch would stay quiet about a rule that has no case.
    switch (rule) {
    case LevelRule::UNREADABLE:
        return "The file cannot be read as a level: it is missing, not a regular file, larger than 1 MiB or not "
               "valid UTF-8.";
    case LevelRule::CONFLICT_MARKER:
        return "Git left a merge conflict in the file, which read as a level is garbled; 'razirava-levels resolve' "
               "finishes the merge.";
    // For example, a line of 27 cells puts all later cells one place early, one of 29 a place
    // late.
    case LevelRule::SHAPE:
        return "The text is not 19 lines of 28 cells, so every cell after the first wrong line lands a place early "
               "or late.";
    case LevelRule::SKIPPED_CHARACTER:
        return "A character that is no level character stands before the last cell; the editor skips it.";
    case LevelRule::TRAILING_TEXT:
        return "Text follows the last cell; the editor ignores it.";
    case LevelRule::BEAR:
        return "A level has exactly one bear.";
    case LevelRule::DOOR:
        return "A level has exactly one door.";
    case LevelRule::CANDY:
        return "A level has candy.";
    case LevelRule::UNREACHABLE_CANDY:
        return "The bear can reach every candy, by the check of the editor's Verify Level.";
    case LevelRule::LIMIT:
        return "A level holds at most 50 bunnies, 50 crates and 100 moving bricks.";
    case LevelRule::PLATFORM_WIDTH:
        return "A moving platform is at most 4 blocks wide.";
    }
    // Reached only by a value that is no named rule; empty rather than null, so callers can still
    // read it as a string.
    return "";
}

} // namespace ow::levels
