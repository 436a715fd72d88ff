#include "level_file_merge.h"

#include "cell_types.h"
#include "level_checks.h"
#include "level_file.h"
#include "level_merge.h"
#include "level_text.h"

#include <algorithm>
#include <vector>

namespace ow::levels {

namespace {

// Whether a finding says the text is more or less than the level it loads as.
// The game's rules (one bear, reachable candy, ...) do not: a level that
// breaks them is still a level, and the merge keeps it as it is.
bool _not_only_a_level(LevelRule rule)
{
    switch (rule) {
    case LevelRule::UNREADABLE:
    case LevelRule::SHAPE:
    case LevelRule::SKIPPED_CHARACTER:
    case LevelRule::TRAILING_TEXT:
        return true;
    case LevelRule::BEAR:
    case LevelRule::DOOR:
    case LevelRule::CANDY:
    case LevelRule::UNREACHABLE_CANDY:
    case LevelRule::LIMIT:
    case LevelRule::PLATFORM_WIDTH:
        return false;
    }
    return true;
}

QByteArray _finding_line(const QByteArray &name, int line, int column, const QString &message, const char *rule)
{
    QByteArray text = name;
    if (line > 0)
        text += ':' + QByteArray::number(line) + ':' + QByteArray::number(column);
    return text + ": error: " + message.toUtf8() + " [" + rule + "]\n";
}

} // namespace

std::optional<Grid> read_clean_level(const QByteArray &bytes, QString *why_not)
{
    const std::optional<QString> text = decode_level_bytes(bytes, why_not);
    if (!text)
        return std::nullopt;
    // The gravest reason, which rule order puts first: a misshapen text
    // before a character in it that is skipped.
    const std::vector<LevelFinding> findings = check_level_text(*text);
    const LevelFinding *reason = nullptr;
    for (const LevelFinding &finding : findings)
        if (_not_only_a_level(finding.rule) && (!reason || finding.rule < reason->rule))
            reason = &finding;
    if (!reason)
        return decode_grid(QStringView(*text));
    *why_not = reason->message + QStringLiteral(" [") + QLatin1String(rule_name(reason->rule)) + QLatin1Char(']');
    if (reason->has_position())
        *why_not = QStringLiteral("line %1, column %2: ").arg(reason->line).arg(reason->column) + *why_not;
    return std::nullopt;
}

QByteArray line_end_of(const QByteArray &bytes)
{
    const qsizetype at = bytes.indexOf('\r');
    const qsizetype lf = bytes.indexOf('\n');
    if (at < 0 || (lf >= 0 && lf < at))
        return "\n";
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? "\r\n" : "\r";
}

LevelFileMerge merge_level_file(const Grid &base, const Grid &ours, const Grid &theirs, const QByteArray &line_end,
                                const QByteArray &name)
{
    const LevelMerge merge = merge_levels(base, ours, theirs);
    LevelFileMerge result;
    result.text = encode_grid(merge.merged);
    if (line_end != "\n")
        result.text.replace("\n", line_end);
    result.clean = merge.clean();
    result.conflicts = int(merge.cell_conflicts.size() + merge.rule_conflicts.size());

    // In the order of the file, as check reports: by line, then column.
    struct Line {
        int line;
        int column;
        QByteArray text;
    };
    std::vector<Line> lines;
    for (const CellConflict &c : merge.cell_conflicts) {
        const QString message = QStringLiteral("both sides changed (%1, %2): base %3, ours %4, theirs %5; ours kept")
                                    .arg(c.x)
                                    .arg(c.y)
                                    .arg(QLatin1String(cell_type_name(c.base)), QLatin1String(cell_type_name(c.ours)),
                                         QLatin1String(cell_type_name(c.theirs)));
        lines.push_back({c.y + 1, c.x + 1, _finding_line(name, c.y + 1, c.x + 1, message, "merge-conflict")});
    }
    for (const LevelFinding &f : merge.rule_conflicts)
        lines.push_back({f.line, f.column, _finding_line(name, f.line, f.column, f.message, rule_name(f.rule))});
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (const Line &line : lines)
        result.report += line.text;
    return result;
}

} // namespace ow::levels
