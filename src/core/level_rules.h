#pragma once
// The rules of the level checks, each one row: its name as reports print it,
// its severity, what its findings say about the file, how a merge judges a
// finding of it, the check that finds it and the words that describe it.
// The checks, reports, the merge, git-setup and check's --ignore read this
// table rather than keeping lists of their own, so a new rule is its
// enumerator, its row in level_rules.cpp, its check function
// (level_rule_checks.h) and its tests.

#include <QStringView>

#include <cstddef>
#include <optional>
#include <vector>

namespace ow {

struct CheckInput;
struct LevelFinding;

enum class Severity {
    ERROR,
    WARNING,
};

// Listed in the order in which findings at one place are reported, which is
// the order of the table's rows.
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

// Finds a rule's findings in a level's lines and cells and appends them, in
// the order they are to be reported at one place (level_rule_checks.h).
using RuleCheck = void (*)(const CheckInput &input, std::vector<LevelFinding> &findings);

struct RuleDescriptor {
    LevelRule rule;
    // As reports name the rule: "unreachable-candy".
    const char *name;
    Severity severity;
    RuleSubject subject;
    MergeExcuse excuse;
    // Null for the four rules found while the text itself is read, before
    // its cells are looked at: unreadable (by the reader of the file),
    // conflict-marker (in place of every other finding), skipped-character
    // and trailing-text (character by character, as many as the text has).
    RuleCheck check;
    // The words are UTF-8.
    // One sentence, what the rule asks of a level.
    const char *description;
    // A few sentences more for a reader who meets a finding: why it
    // matters, what to do about it.
    const char *help;
};

// The table's rows, as many as the compiler counts in it.
struct RuleTable {
    const RuleDescriptor *rows;
    std::size_t count;

    const RuleDescriptor *begin() const { return rows; }
    const RuleDescriptor *end() const { return rows + count; }
    std::size_t size() const { return count; }
};

// Every rule, in LevelRule's order: row i is the rule of value i.
RuleTable level_rules();
const RuleDescriptor &rule_descriptor(LevelRule rule);
// The rule of that name, or nothing.
std::optional<LevelRule> rule_named(QStringView name);

// As reports name them: "unreachable-candy", "error".
const char *rule_name(LevelRule rule);
Severity rule_severity(LevelRule rule);
const char *severity_name(Severity severity);

// Whether a finding of the rule says the text does not load as the level
// it spells (it is unreadable, misshapen or holds a conflict), rather than
// that it holds characters the editor passes over or breaks a rule of the
// game: a text error.
bool breaks_level_text(LevelRule rule);

} // namespace ow
