#include "level_checks.h"

#include "bear_moves.h"
#include "level_rule_checks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <tuple>

namespace ow {

namespace {

QString _cell(int x, int y)
{
    return QStringLiteral("(%1, %2)").arg(x).arg(y);
}

QString _places(int n)
{
    return n == 1 ? QStringLiteral("one place") : QStringLiteral("%1 places").arg(n);
}

// The character itself when it shows as something on its own; never a
// control, format or bidirectional character, which could garble or reorder
// the line it is printed in.
QString _describe_character(char32_t code)
{
    // Built by hand: a file that is no level at all has one of these for
    // nearly every character, and QString::arg() would be most of the check.
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
    const QChar::Category category = QChar::category(code);
    const bool shows = QChar::isPrint(code) && !QChar::isMark(code) && category != QChar::Separator_Space
        && category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
    if (!shows)
        return QLatin1String(number);
    QString text;
    text.reserve(24);
    text += QLatin1Char('\'');
    if (QChar::requiresSurrogates(code)) {
        text += QChar(QChar::highSurrogate(code));
        text += QChar(QChar::lowSurrogate(code));
    } else {
        text += QChar(static_cast<char16_t>(code));
    }
    text += QStringLiteral("' (");
    text += QLatin1String(number);
    text += QLatin1Char(')');
    return text;
}

LevelFinding _at(LevelRule rule, TextPosition position, QString message)
{
    LevelFinding finding;
    finding.rule = rule;
    finding.line = position.line;
    finding.column = position.column;
    finding.message = std::move(message);
    return finding;
}

LevelFinding _whole_file(LevelRule rule, QString message)
{
    return _at(rule, {}, std::move(message));
}

// A finding about one character of the text, not about a cell: a file may
// have any number of these, so the walk hands each on as it meets it, and
// only a caller that wants it pays for its message.
struct CharacterFinding {
    LevelRule rule = LevelRule::SKIPPED_CHARACTER;
    TextPosition at;
    char32_t code = 0;
};

LevelFinding _character_finding(const CharacterFinding &found)
{
    if (found.rule == LevelRule::TRAILING_TEXT)
        return _at(
            found.rule, found.at,
            QStringLiteral("text after the last cell %1 is ignored").arg(_cell(GRID_WIDTH - 1, GRID_HEIGHT - 1)));
    return _at(found.rule, found.at,
               _describe_character(found.code)
                   + QStringLiteral(" is not a level character; it is skipped and fills no cell"));
}

// Walks the text once: the position of every character that fills a cell,
// the cells of each of the first 19 lines, and a CharacterFinding for every
// skipped character before the last cell and for the first character after
// it, handed to `report` in the order of the text.
template <typename Report>
TextLayout _lay_out(QStringView text, const CellSources &sources, Report report)
{
    TextLayout layout;
    const qsizetype last_cell = sources.filled == GRID_CELLS ? sources.index[GRID_CELLS - 1] : text.size();
    bool trailing_reported = false;
    int line = 1;
    int column = 1;
    int next_cell = 0;
    for (qsizetype i = 0, size = text.size(); i < size; ++i, ++column) {
        const QChar unit = text[i];
        if (unit == QLatin1Char('\n')) {
            if (line <= GRID_HEIGHT)
                layout.lines[line - 1].columns = column - 1;
            ++line;
            column = 0;
            continue;
        }
        if (next_cell < sources.filled && sources.index[next_cell] == i) {
            layout.cells.at[next_cell++] = {line, column};
            if (line <= GRID_HEIGHT && ++layout.lines[line - 1].cells == GRID_WIDTH + 1)
                layout.lines[line - 1].first_extra_column = column;
            continue;
        }
        // A character and its column: a pair of surrogates is one of each.
        char32_t code = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(unit, text[++i]);
        if (i < last_cell) {
            report(CharacterFinding{LevelRule::SKIPPED_CHARACTER, {line, column}, code});
        } else if (!trailing_reported) {
            trailing_reported = true;
            report(CharacterFinding{LevelRule::TRAILING_TEXT, {line, column}, code});
        }
    }
    // A last line without a line end is a line all the same.
    const bool open_last_line = !text.isEmpty() && !text.endsWith(QLatin1Char('\n'));
    if (open_last_line && line <= GRID_HEIGHT)
        layout.lines[line - 1].columns = column - 1;
    layout.line_count = open_last_line ? line : line - 1;
    layout.cells.filled = sources.filled;
    return layout;
}

LevelFinding _at_cell(LevelRule rule, const TextLayout &layout, int x, int y, QString message)
{
    LevelFinding finding = _at(rule, layout.cells.of(x, y), std::move(message));
    finding.x = x;
    finding.y = y;
    return finding;
}

// Exactly one: a finding at each of several, or one about the file for none.
void _check_single(const Grid &grid, const TextLayout &layout, CellType type, LevelRule rule, const QString &name,
                   std::vector<LevelFinding> &findings)
{
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < GRID_HEIGHT; ++y)
        for (int x = 0; x < GRID_WIDTH; ++x)
            if (grid[x][y] == type)
                found.emplace_back(x, y);
    if (found.empty()) {
        findings.push_back(
            _whole_file(rule, QStringLiteral("the level has no %1; there must be exactly one").arg(name)));
        return;
    }
    if (found.size() == 1)
        return;
    for (const auto &[x, y] : found)
        findings.push_back(_at_cell(rule, layout, x, y,
                                    QStringLiteral("%1 at %2 is one of %3 %1s; there must be exactly one")
                                        .arg(name, _cell(x, y))
                                        .arg(found.size())));
}

// "the bear cannot reach the candy at (3, 4)", in the words that fit where
// the fill started.
QString _out_of_reach(const Reachability &fill, const char *what, int x, int y)
{
    const QString thing = QStringLiteral("the %1 at %2").arg(QLatin1String(what), _cell(x, y));
    if (fill.bears == 1)
        return QStringLiteral("the bear cannot reach ") + thing;
    if (fill.bears == 0)
        return QStringLiteral("%1 cannot be reached from %2, where Verify Level starts when there is no bear")
            .arg(thing, _cell(fill.start_x, fill.start_y));
    return QStringLiteral(
               "%1 cannot be reached from the bear at %2, the one of the %3 bears that Verify Level "
               "starts from")
        .arg(thing, _cell(fill.start_x, fill.start_y))
        .arg(fill.bears);
}

constexpr int MAX_PLATFORM_WIDTH = 4;

const char *_direction(CellType ct)
{
    switch (ct) {
    case CellType::MOVING_BRICK_UP:
        return "up";
    case CellType::MOVING_BRICK_DOWN:
        return "down";
    case CellType::MOVING_BRICK_LEFT:
        return "left";
    default:
        return "right";
    }
}

// A line that is one of the conflict markers every conflict of git's has:
// a run of '<' or '>' then a space or the line's end, or a line of '='
// alone. Git writes seven by default and as many as the conflict-marker-size
// attribute asks for, so any run from seven up counts. (The "|||||||" before
// the base's lines comes only in diff3 style, and between the others.)
struct ConflictMarker {
    QChar character;
    qsizetype size = 0;
};

ConflictMarker _conflict_marker(QStringView line)
{
    constexpr qsizetype LEAST_MARKER_SIZE = 7;
    if (line.isEmpty())
        return {};
    const QChar marker = line[0];
    if (marker != QLatin1Char('<') && marker != QLatin1Char('=') && marker != QLatin1Char('>'))
        return {};
    qsizetype size = 1;
    while (size < line.size() && line[size] == marker)
        ++size;
    if (size < LEAST_MARKER_SIZE)
        return {};
    const bool ends = line.size() == size;
    if (ends || (marker != QLatin1Char('=') && line[size] == QLatin1Char(' ')))
        return {marker, size};
    return {};
}

} // namespace

// The first of the 19 lines that does not hold 28 cells, or the end of a
// text that stops before its 19th line.
void check_shape(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    const TextLayout &layout = in.layout;
    const CellSources &sources = in.sources;
    // All 532 cells on the first line: a level written with no line ends at
    // all. The reader loads it cell for cell as the level it spells, with
    // no line that could put a cell anywhere its author did not mean.
    if (sources.filled == GRID_CELLS && layout.cells.at[GRID_CELLS - 1].line == 1)
        return;
    for (int line = 1; line <= GRID_HEIGHT; ++line) {
        if (line > layout.line_count) {
            const QString start = layout.line_count == 0
                ? QStringLiteral("the file is empty")
                : QStringLiteral("the text ends after line %1").arg(layout.line_count);
            findings.push_back(_whole_file(
                LevelRule::SHAPE,
                start + QStringLiteral("; a level has %1 lines of %2 cells").arg(GRID_HEIGHT).arg(GRID_WIDTH)));
            return;
        }
        const LineShape &shape = layout.lines[line - 1];
        if (shape.cells == GRID_WIDTH)
            continue;
        // Too few: at the line end, where the missing cells belong. Too
        // many: at the first cell that spills over into the next row.
        const int column = shape.cells < GRID_WIDTH ? shape.columns + 1 : shape.first_extra_column;
        QString message = QStringLiteral("line %1 holds %2 cells, not %3").arg(line).arg(shape.cells).arg(GRID_WIDTH);
        const bool cells_follow = sources.filled > 0 && layout.cells.at[sources.filled - 1].line > line;
        if (cells_follow)
            message += shape.cells < GRID_WIDTH
                ? QStringLiteral("; every cell after it lands %1 early").arg(_places(GRID_WIDTH - shape.cells))
                : QStringLiteral("; every cell after it lands %1 late").arg(_places(shape.cells - GRID_WIDTH));
        findings.push_back(_at(LevelRule::SHAPE, {line, column}, message));
        return;
    }
}

void check_bear(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    _check_single(in.grid, in.layout, CellType::BEAR, LevelRule::BEAR, QStringLiteral("bear"), findings);
}

void check_door(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    _check_single(in.grid, in.layout, CellType::DOOR, LevelRule::DOOR, QStringLiteral("door"), findings);
}

void check_candy(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    if (!in.candy.any_candy)
        findings.push_back(
            _whole_file(LevelRule::CANDY, QStringLiteral("the level has no candy; there must be at least one")));
}

namespace {

// A finding that the fill does not reach (x, y); the fill's start is the
// other cell its message names when no single bear is.
LevelFinding _out_of_reach_at(LevelRule rule, const CheckInput &in, const char *what, int x, int y)
{
    const Reachability &fill = in.candy.fill;
    LevelFinding finding = _at_cell(rule, in.layout, x, y, _out_of_reach(fill, what, x, y));
    if (fill.bears != 1) {
        finding.other_x = fill.start_x;
        finding.other_y = fill.start_y;
    }
    return finding;
}

} // namespace

void check_unreachable_candy(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    for (const auto &[x, y] : in.candy.unreachable)
        findings.push_back(_out_of_reach_at(LevelRule::UNREACHABLE_CANDY, in, "candy", x, y));
}

// The three rules of whether one run can take every candy and then leave
// by the door read the one answer of finishing_faults().
void check_unreachable_door(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    for (const int door : in.finishing.unreachable_doors)
        findings.push_back(_out_of_reach_at(LevelRule::UNREACHABLE_DOOR, in, "door", cell_x(door), cell_y(door)));
}

void check_candy_trap(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    for (const FinishingFaults::Trap &trap : in.finishing.candy_traps) {
        const int x = cell_x(trap.candy);
        const int y = cell_y(trap.candy);
        LevelFinding finding = _at_cell(LevelRule::CANDY_TRAP, in.layout, x, y,
                                        QStringLiteral("the candy at %1 and the candy at %2 cannot both be "
                                                       "collected in one run: neither can be reached from the other")
                                            .arg(_cell(x, y), _cell(cell_x(trap.earlier), cell_y(trap.earlier))));
        finding.other_x = cell_x(trap.earlier);
        finding.other_y = cell_y(trap.earlier);
        findings.push_back(std::move(finding));
    }
}

void check_door_after_candy(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    const FinishingFaults &faults = in.finishing;
    if (faults.stranded_door < 0)
        return;
    const int x = cell_x(faults.stranded_door);
    const int y = cell_y(faults.stranded_door);
    LevelFinding finding =
        _at_cell(LevelRule::DOOR_AFTER_CANDY, in.layout, x, y,
                 QStringLiteral("the door at %1 cannot be reached after the candy at %2, the last candy of "
                                "every run that collects them all")
                     .arg(_cell(x, y), _cell(cell_x(faults.last_candy), cell_y(faults.last_candy))));
    finding.other_x = cell_x(faults.last_candy);
    finding.other_y = cell_y(faults.last_candy);
    findings.push_back(std::move(finding));
}

// The editor's limits, at the first object past each in the reader's order.
// The counts come first, the same the level state keeps: almost every level
// keeps within the limits and needs no search for a position.
void check_limit(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    const Grid &grid = in.grid;
    struct Limit {
        bool (*counts)(CellType);
        int count;
        int most;
        const char *name;
        const char *kinds;
    };
    const Counters counters = count_objects(grid);
    const std::array<Limit, 3> limits{{
        {is_bunny, counters.bunny_count, MAX_BUNNIES, "bunny", "bunnies (all three kinds together)"},
        {is_crate, counters.crate_count, MAX_CRATES, "crate", "crates"},
        {is_moving_brick, counters.moving_brick_count, MAX_MOVING_BRICKS, "moving brick",
         "moving bricks (all four directions together)"},
    }};
    for (const Limit &limit : limits) {
        if (limit.count <= limit.most)
            continue;
        int seen = 0;
        for (int k = 0; k < GRID_CELLS; ++k) {
            const int x = k % GRID_WIDTH;
            const int y = k / GRID_WIDTH;
            if (!limit.counts(grid[x][y]) || ++seen <= limit.most)
                continue;
            findings.push_back(
                _at_cell(LevelRule::LIMIT, in.layout, x, y,
                         QStringLiteral("%1 at %2 goes past the editor's limit of %3 %4; the level has %5")
                             .arg(QLatin1String(limit.name), _cell(x, y))
                             .arg(limit.most)
                             .arg(QLatin1String(limit.kinds))
                             .arg(limit.count)));
            break;
        }
    }
}

// A platform is a run of moving bricks of one direction side by side in a row.
void check_platform_width(const CheckInput &in, std::vector<LevelFinding> &findings)
{
    const Grid &grid = in.grid;
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        int x = 0;
        while (x < GRID_WIDTH) {
            const CellType ct = grid[x][y];
            int end = x + 1;
            while (end < GRID_WIDTH && grid[end][y] == ct)
                ++end;
            if (is_moving_brick(ct) && end - x > MAX_PLATFORM_WIDTH) {
                LevelFinding finding = _at_cell(
                    LevelRule::PLATFORM_WIDTH, in.layout, x, y,
                    QStringLiteral("the platform moving %1 from %2 to %3 is %4 blocks wide; moving platforms can "
                                   "be no more than %5 blocks wide")
                        .arg(QLatin1String(_direction(ct)), _cell(x, y), _cell(end - 1, y))
                        .arg(end - x)
                        .arg(MAX_PLATFORM_WIDTH));
                finding.other_x = end - 1;
                finding.other_y = y;
                findings.push_back(std::move(finding));
            }
            x = end;
        }
    }
}

bool reported_before(const LevelFinding &a, const LevelFinding &b)
{
    return std::tie(a.line, a.column, a.rule) < std::tie(b.line, b.column, b.rule);
}

CellPositions cell_positions(QStringView text)
{
    CellSources sources;
    decode_grid(text, &sources);
    return _lay_out(text, sources, [](const CharacterFinding &) {}).cells;
}

int conflict_marker_line(QStringView text)
{
    int opened = 0;
    qsizetype marker_size = 0;
    bool separated = false;
    int line = 1;
    for (qsizetype start = 0, size = text.size(); start < size; ++line) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = size;
        // The three markers of one conflict are of one size.
        const ConflictMarker marker = _conflict_marker(text.sliced(start, end - start));
        if (marker.character == QLatin1Char('<') && opened == 0) {
            opened = line;
            marker_size = marker.size;
        } else if (marker.character == QLatin1Char('=') && opened > 0 && marker.size == marker_size) {
            separated = true;
        } else if (marker.character == QLatin1Char('>') && separated && marker.size == marker_size) {
            return opened;
        }
        start = end + 1;
    }
    return 0;
}

namespace {

// The findings of every rule, or with `game_rules` false those about the
// text itself only, which need none of the searches of the bear's moves.
void _check_level_text(QStringView text, bool game_rules, const FindingReport &report)
{
    if (const int line = conflict_marker_line(text)) {
        report(_at(LevelRule::CONFLICT_MARKER, {line, 1},
                   QStringLiteral("git merge conflict marker: the file is an unfinished merge; run "
                                  "'razirava-levels resolve' to finish it")));
        return;
    }
    CellSources sources;
    const Grid grid = decode_grid(text, &sources);
    const TextLayout layout = _lay_out(text, sources, [](const CharacterFinding &) {});

    // The findings about the file, its lines and its cells: a few per cell
    // at the most, whatever the text holds.
    std::vector<LevelFinding> placed;
    const CandyReach candy = game_rules ? candy_reach(grid) : CandyReach{};
    const FinishingFaults finishing = game_rules ? finishing_faults(grid) : FinishingFaults{};
    const CheckInput input{grid, sources, layout, candy, finishing};
    // Each rule's check, as its row carries it; the findings are sorted by
    // place, and at one place by rule, before they are reported, so the
    // order of the rows does not show.
    for (const RuleDescriptor &row : level_rules())
        if (row.check && (game_rules || row.subject == RuleSubject::TEXT))
            row.check(input, placed);
    // Stable, so that those of one rule keep the order they were found in.
    std::stable_sort(placed.begin(), placed.end(), reported_before);

    // The same walk again, now with the findings about characters, merged
    // into the others by place as they come. No place has one of each.
    auto next = placed.cbegin();
    _lay_out(text, sources, [&](const CharacterFinding &found) {
        const LevelFinding finding = _character_finding(found);
        for (; next != placed.cend() && reported_before(*next, finding); ++next)
            report(*next);
        report(finding);
    });
    for (; next != placed.cend(); ++next)
        report(*next);
}

} // namespace

void check_level_text(QStringView text, const FindingReport &report)
{
    _check_level_text(text, true, report);
}

void check_level_text_itself(QStringView text, const FindingReport &report)
{
    // The findings about characters are all about the text (skipped
    // characters, text after the last cell), as is a conflict marker.
    _check_level_text(text, false, report);
}

std::vector<LevelFinding> check_level_text(QStringView text)
{
    std::vector<LevelFinding> findings;
    check_level_text(text, [&findings](const LevelFinding &finding) { findings.push_back(finding); });
    return findings;
}

LevelFinding unreadable_finding(const QString &error)
{
    return _whole_file(LevelRule::UNREADABLE, error);
}

} // namespace ow
