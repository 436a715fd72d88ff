#pragma once
// The rules a level should keep beyond what the editor's reader accepts, and
// a conflict git left in the file: each rule is a row of the table in
// level_rules.cpp, with its name, its words and the check that finds it
// (level_rule_checks.h). The reader takes any text, so these are what tells
// a hand-edited or generated level that loads wrongly from one that loads
// right.
// Pure functions over the text, so a command-line tool (and one day the
// editor) can report them.

#include "level_rules.h"
#include "level_text.h"

#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <vector>

namespace ow {

// A place in a level file's text, counted from 1: lines as any text editor
// counts them (LF, CR LF and a lone CR each end one), columns in characters
// (Unicode code points, a tab being one), a leading byte-order mark not
// counted. Both 0 for no place.
struct TextPosition {
    int line = 0;
    int column = 0;
};

// Where the character that filled each cell stands in a level file's text,
// so that a report about a cell can point at it.
struct CellPositions {
    // Indexed y * GRID_WIDTH + x; the first `filled` cells, in reading order,
    // are the ones the text reached.
    std::array<TextPosition, GRID_CELLS> at{};
    int filled = 0;

    // {0, 0} for a cell the text did not reach.
    TextPosition of(int x, int y) const { return at[y * GRID_WIDTH + x]; }
};

// For a level file's text as read_level_file() gives it (see below), counted
// as findings count their places.
CellPositions cell_positions(QStringView text);

struct LevelFinding {
    LevelRule rule = LevelRule::UNREADABLE;
    // The character concerned in the file, counted as a TextPosition is;
    // both 0 for a finding about the whole file.
    int line = 0;
    int column = 0;
    // The cell concerned, in the editor's coordinates; -1 when none is.
    int x = -1;
    int y = -1;
    // A second cell the message names, -1 when it names none: the earlier
    // candy of a candy trap, the last candy before a stranded door, the last
    // brick of a platform too wide, the fill's start for a cell out of reach
    // when there is no single bear. A picture frames both.
    int other_x = -1;
    int other_y = -1;
    QString message;

    Severity severity() const { return rule_severity(rule); }
    bool has_position() const { return line > 0; }
    bool has_cell() const { return x >= 0; }
    bool has_other_cell() const { return other_x >= 0; }
};

// The order in which findings are reported: by line, then column (those
// about the whole file first), at one place by rule.
bool reported_before(const LevelFinding &a, const LevelFinding &b);

using FindingReport = std::function<void(const LevelFinding &finding)>;

// Every finding about a level file's text as read_level_file() gives it
// (decoded, its byte-order mark dropped, CR LF and lone CR made LF, none of
// which moves a character to another line or column), each handed to
// `report` as soon as its turn comes: by line, then column, findings about
// the whole file first; at one place, in rule order. A text that is no level
// at all has a finding for nearly every character, so nothing keeps them:
// besides the text, the check holds only the findings about cells, a few per
// cell at the most. A report writer calls it as
//     check_level_text(text, [&](const LevelFinding &finding) { write(finding); });
// A text in which git left a conflict (see conflict_marker_line()) has only
// the one conflict-marker finding, at its first marker: read as a level it is
// garbled, and what the other rules would say about that is no help.
void check_level_text(QStringView text, const FindingReport &report);
// The same findings in a list, for callers that want them all at once.
std::vector<LevelFinding> check_level_text(QStringView text);
// Only the findings about the text itself (the rules whose subject is TEXT:
// its shape, skipped characters, text after the last cell, a conflict
// marker), as check_level_text() reports them and in the same order, without
// the searches of the bear's moves that the rules of the game need: for a
// caller that only asks whether a text is a plain level, as a merge asks of
// every version it is given.
void check_level_text_itself(QStringView text, const FindingReport &report);

// The line (from 1) of the first marker of a conflict git left in the text,
// or 0. Git writes a conflict as a line "<<<<<<<" (then a space and a label,
// or nothing), optionally a "|||||||" one, a line of exactly "=======" and a
// ">>>>>>>" one, in that order; seven characters each by default, as many as
// the conflict-marker-size attribute says otherwise (and more for a conflict
// inside a merge base), so any size from seven up is taken, the same in the
// three. A level row can start with seven '<', '|' or '>' cells and a space,
// but no level line is all '=', so only the whole sequence counts: a level
// never reads as a conflict.
int conflict_marker_line(QStringView text);

// The finding for a file that cannot be read as a level; `error` is the
// description read_level_file() gave, the one the editor's "Error" box shows.
LevelFinding unreadable_finding(const QString &error);

} // namespace ow
