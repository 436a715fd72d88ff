/*
 * Keeps the level rules as one constant table and answers questions about them from it. A rule's
 * enumerator value doubles as its row index, so lookups by rule go straight to a row, while the
 * lookup by name walks the rows and compares text. A compile-time check ties the row order to the
 * enumerators, so reordering one without the other stops the build. The table never changes and
 * lives as long as the program, so the pointers and references handed out stay valid and can be
 * read from several threads without a lock.
 */
#include "level_rules.h"

#include "level_rule_checks.h"

#include <QLatin1String>

#include <iterator>

namespace ow {

namespace {

using S = Severity;
using R = RuleSubject;
using M = MergeExcuse;

// Each row is filled by position, in the order of RuleDescriptor's fields. Name, description and
// help share one type, so swapping them would still compile and only show in the reports. Adjacent
// string pieces are joined with nothing between them, which is why a piece that continues on the
// next line ends in a space. The numbers in the words (28 cells, 50 bunnies, 4 blocks) are plain
// text, not taken from the constants the checks use, so a changed limit has to be changed here as
// well.
constexpr RuleDescriptor RULES[] = {
    {LevelRule::UNREADABLE, "unreadable", S::ERROR, R::TEXT, M::ANY_FINDING, nullptr,
     "The file cannot be read as a level: it is missing, not a regular file, larger than 1 MiB or not valid UTF-8.",
     "The editor's File > Open would refuse the file with the same words in its Error box. Check the name, and "
     "save the level from the editor again if its text was damaged."},
    {LevelRule::CONFLICT_MARKER, "conflict-marker", S::ERROR, R::TEXT, M::ANY_FINDING, nullptr,
     "Git left a merge conflict in the file, which read as a level is garbled; 'razirava-levels resolve' finishes "
     "the merge.",
     "Git wrote both sides of a conflict into the file between lines of <<<<<<<, ======= and >>>>>>>. Read as a "
     "level that text is garbled, so this is the file's only finding. Run 'razirava-levels resolve' in the "
     "repository to merge the level cell by cell and keep the result."},
    {LevelRule::SHAPE, "shape", S::ERROR, R::TEXT, M::ANY_FINDING, check_shape,
     "The text is not 19 lines of 28 cells, so every cell after the first wrong line lands a place early or late.",
     "A level is 19 lines of 28 level characters. The editor reads the cells one after another regardless of the "
     "lines, so a line with a cell too few or too many moves every later cell. The finding is at the first such "
     "line: at its end when cells are missing, at its 29th cell when there are too many."},
    {LevelRule::SKIPPED_CHARACTER, "skipped-character", S::WARNING, R::TEXT, M::ANY_FINDING, nullptr,
     "A character that is no level character stands before the last cell; the editor skips it.",
     "Tabs, letters other than the level alphabet, non-ASCII characters and the like fill no cell: the editor "
     "skips them, so the level loads as if they were not there. Remove the character, or put the cell it was "
     "meant to be in its place."},
    {LevelRule::TRAILING_TEXT, "trailing-text", S::WARNING, R::TEXT, M::ANY_FINDING, nullptr,
     "Text follows the last cell; the editor ignores it.",
     "Everything after the character that fills the last cell (27, 18), other than line ends, is ignored by the "
     "editor and lost when the level is saved again. Remove it, or move what it was meant to say into the level."},
    {LevelRule::BEAR, "bear", S::ERROR, R::LEVEL, M::ANY_FINDING, check_bear, "A level has exactly one bear.",
     "The bear is where the player starts. With none, Verify Level starts from the top-left corner; with several, "
     "from the last one column by column. Keep exactly one."},
    {LevelRule::DOOR, "door", S::ERROR, R::LEVEL, M::ANY_FINDING, check_door, "A level has exactly one door.",
     "The door is where the player leaves the level once every candy is collected. Keep exactly one."},
    {LevelRule::CANDY, "candy", S::ERROR, R::LEVEL, M::ANY_FINDING, check_candy, "A level has candy.",
     "A level is finished by collecting every candy, and the editor's Verify Level refuses a level without any. "
     "Place at least one."},
    {LevelRule::UNREACHABLE_CANDY, "unreachable-candy", S::ERROR, R::LEVEL, M::SAME_CELL, check_unreachable_candy,
     "The bear can reach every candy, by the check of the editor's Verify Level.",
     "From its start the bear walks sideways where it has footing, drops one cell at a time, climbs up out of "
     "ladders and is stopped only by solid bricks; Verify Level's flood fill follows these moves and names the "
     "first candy it cannot reach. Open a way to the candy: a ladder, a gap in the solid bricks."},
    {LevelRule::UNREACHABLE_DOOR, "unreachable-door", S::ERROR, R::LEVEL, M::ANY_FINDING, check_unreachable_door,
     "The bear can reach the door from its start.",
     "By the moves of Verify Level's check (sideways with footing, down always, up out of a ladder, stopped only "
     "by solid bricks) the bear never gets to this door, so the level cannot be finished. Open a way to it. Moving "
     "bricks, bunnies and digging are not part of the model; if the level relies on them, leave the rule out with "
     "--ignore."},
    {LevelRule::CANDY_TRAP, "candy-trap", S::ERROR, R::LEVEL, M::ANY_FINDING, check_candy_trap,
     "One run of the bear can collect every candy.",
     "Each candy can be reached from the start, but not this one and the earlier candy the message names in one "
     "run: neither can be reached from the other, as with candies at the bottom of two pits without a ladder out. "
     "Whichever the bear takes first, it never gets to the other. Add a way out, a ladder or footing, from one to "
     "the other. Moving bricks, bunnies and digging are not part of the model; if the level relies on them, leave "
     "the rule out with --ignore."},
    {LevelRule::DOOR_AFTER_CANDY, "door-after-candy", S::ERROR, R::LEVEL, M::ANY_FINDING, check_door_after_candy,
     "The bear can reach the door after collecting every candy.",
     "One run collects every candy and the door can be reached from the start, but not from the candy the message "
     "names, which every run that collects them all ends with: for example the last candy lies in a pit and the "
     "door stands up on the platform. Add a way from that candy to the door. Moving bricks, bunnies and digging "
     "are not part of the model; if the level relies on them, leave the rule out with --ignore."},
    {LevelRule::LIMIT, "limit", S::ERROR, R::LEVEL, M::SAME_LIMIT, check_limit,
     "A level holds at most 50 bunnies, 50 crates and 100 moving bricks.",
     "The editor refuses to place more than 50 bunnies (all three kinds together), 50 crates or 100 moving bricks "
     "(all four directions together), and the game is built for no more. The finding is at the first object past "
     "the limit, row by row; remove objects of that kind."},
    {LevelRule::PLATFORM_WIDTH, "platform-width", S::ERROR, R::LEVEL, M::SAME_CELL, check_platform_width,
     "A moving platform is at most 4 blocks wide.",
     "Moving bricks of one direction side by side in a row form one platform, and the game moves platforms of at "
     "most 4 blocks. The finding is at the platform's leftmost brick; split it with another cell or another "
     "direction."},
};

// Walks the rows at compile time and asks that row i carry enumerator value i, which also rules
// out a rule listed twice. For example, BEAR is 5 and DOOR is 6: a row slipped in between them
// without an enumerator at the same place moves DOOR to index 6 + 1 = 7 while its value stays 6,
// and the function returns false.
constexpr bool _well_formed()
{
    for (std::size_t i = 0; i < std::size(RULES); ++i) {
        const RuleDescriptor &row = RULES[i];
        // Looking at the first character finds an empty string. A null pointer stops the build
        // too, since reading through it is not allowed in a constant expression. The check field
        // is left out because null is a valid value there.
        if (std::size_t(row.rule) != i || !row.name[0] || !row.description[0] || !row.help[0])
            return false;
    }
    return true;
}
// In enum order, so that a rule is its own index; and described, so that no
// report shows a rule without words. That every rule of the game has its
// check (and fires) is a test's: under UndefinedBehaviorSanitizer GCC cannot
// compare a function's address with null at compile time.
static_assert(_well_formed(), "every rule has one described row, in LevelRule's order");

} // namespace

// Hands out a view of the static rows, not a copy, so the caller has nothing to free and may keep
// it.
RuleTable level_rules()
{
    return {RULES, std::size(RULES)};
}

// The index is not tested, so the rule must be an enumerator that has a row, not a number cast
// from elsewhere.
const RuleDescriptor &rule_descriptor(LevelRule rule)
{
    return RULES[std::size_t(rule)];
}

// The match is exact and case-sensitive: "bear" gives BEAR, while "Bear" or "bear " gives nothing.
// An empty name finds nothing either, as no row may have one. The first match is returned, so
// names have to stay distinct or the later row could not be found by its name.
std::optional<LevelRule> rule_named(QStringView name)
{
    for (const RuleDescriptor &row : RULES)
        if (name == QLatin1String(row.name))
            return row.rule;
    return std::nullopt;
}

// The result is a string literal from the table, so callers may hold the pointer without copying
// the text.
const char *rule_name(LevelRule rule)
{
    return rule_descriptor(rule).name;
}

Severity rule_severity(LevelRule rule)
{
    return rule_descriptor(rule).severity;
}

// Everything that is not ERROR reads as "warning", so a further severity would need its own case
// here.
const char *severity_name(Severity severity)
{
    return severity == Severity::ERROR ? "error" : "warning";
}

bool breaks_level_text(LevelRule rule)
{
    const RuleDescriptor &row = rule_descriptor(rule);
    // Both tests are needed. SHAPE is TEXT and ERROR, so it passes; TRAILING_TEXT is TEXT but only
    // a WARNING, and BEAR is an ERROR but about the LEVEL, so both fail. Changing a row's severity
    // or subject therefore changes this answer too.
    return row.subject == RuleSubject::TEXT && row.severity == Severity::ERROR;
}

} // namespace ow
