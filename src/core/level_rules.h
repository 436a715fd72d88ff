#pragma once
// The rules of the level checks, each described once: its name as reports
// print it, its severity, how a merge judges a finding of it, and the words
// that describe it. Reports, the merge and check's --ignore read this table
// rather than keeping lists of their own, so a new rule is its row here, its
// check in level_checks.cpp and its tests.

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace ow {

enum class Severity {
    ERROR,
    WARNING,
};

// Listed in the order in which findings at one place are reported.
enum class LevelRule {
    UNREADABLE,
    CONFLICT_MARKER,
    SHAPE,
    SKIPPED_CHARACTER,
    TRAILING_TEXT,
    BEAR,
    DOOR,
    CANDY,
    UNREACHABLE_CANDY,
    UNREACHABLE_DOOR,
    CANDY_TRAP,
    DOOR_AFTER_CANDY,
    LIMIT,
    PLATFORM_WIDTH,
};

// What a finding says about the file, which decides whether a merge can
// take the file as a level at all.
enum class RuleSubject {
    // The text is more or less than the level it loads as (misshapen,
    // garbled, unreadable): a merge cannot take it cell by cell.
    TEXT,
    // A rule of the game (one bear, reachable candy, ...): a level that
    // breaks it is still a level, and a merge keeps it as it is.
    LEVEL,
};

// When a side of a merge already broke a rule "the same way" as the merged
// level, so that the merged level's finding is no conflict.
enum class MergeExcuse {
    // Any finding of the rule on the side: rules that count something or
    // judge the level as a whole.
    ANY_FINDING,
    // A finding of the rule about the same kind of object (the limits).
    SAME_LIMIT,
    // A finding of the rule at the same cell.
    SAME_CELL,
};

struct RuleDescriptor {
    LevelRule rule;
    // As reports name the rule: "unreachable-candy".
    const char *name;
    Severity severity;
    RuleSubject subject;
    MergeExcuse excuse;
    // The words are UTF-8.
    // One sentence, what the rule asks of a level.
    const char *description;
    // A few sentences more for a reader who meets a finding: why it
    // matters, what to do about it.
    const char *help;
};

// From the last rule: a row added to the table beyond it does not compile.
constexpr std::size_t LEVEL_RULE_COUNT = std::size_t(LevelRule::PLATFORM_WIDTH) + 1;

// Every rule, in LevelRule's order.
const std::array<RuleDescriptor, LEVEL_RULE_COUNT> &level_rules();
const RuleDescriptor &rule_descriptor(LevelRule rule);
// The rule of that name, or nothing.
std::optional<LevelRule> rule_named(QStringView name);

// As reports name them: "unreachable-candy", "error".
const char *rule_name(LevelRule rule);
Severity rule_severity(LevelRule rule);
const char *severity_name(Severity severity);

} // namespace ow
