#include "level_file_merge.h"

#include "command_line.h"
#include "level_checks.h"
#include "level_text.h"
#include "output_stream.h"
#include "report_writer.h"

#include <optional>

namespace ow::levels {

namespace {

// Whether a finding says the text is more or less than the level it loads as.
// The game's rules (one bear, reachable candy, ...) do not: a level that
// breaks them is still a level, and the merge keeps it as it is.
bool _not_only_a_level(LevelRule rule)
{
    return rule_descriptor(rule).subject == RuleSubject::TEXT;
}

QByteArray _level_text(const Grid &grid, const QByteArray &line_end)
{
    QByteArray text = encode_grid(grid);
    if (line_end != "\n")
        text.replace("\n", line_end);
    return text;
}

// A cell of two added versions: there is no base to name.
QString _added_cell_message(const CellConflict &c)
{
    return QStringLiteral(
               "(%1, %2) differs between the two added versions: %3 in ours, %4 in theirs; the merge "
               "keeps ours")
        .arg(c.x)
        .arg(c.y)
        .arg(QLatin1String(cell_type_name(c.ours)), QLatin1String(cell_type_name(c.theirs)));
}

} // namespace

std::optional<Grid> clean_level_grid(QStringView text, QString *why_not)
{
    // The gravest reason, which rule order puts first: a misshapen text
    // before a character in it that is skipped. The findings stream by and
    // only that one is kept: a large text that is no level (a README under
    // *.txt) has a finding for nearly every character, and a list of them
    // all would cost hundreds of times the text's size.
    std::optional<LevelFinding> reason;
    check_level_text_itself(text, [&reason](const LevelFinding &finding) {
        if (_not_only_a_level(finding.rule) && (!reason || finding.rule < reason->rule))
            reason = finding;
    });
    if (!reason)
        return decode_grid(text);
    *why_not = reason->message + QStringLiteral(" [") + QLatin1String(rule_name(reason->rule)) + QLatin1Char(']');
    if (reason->has_position())
        *why_not = QStringLiteral("line %1, column %2: ").arg(reason->line).arg(reason->column) + *why_not;
    return std::nullopt;
}

QByteArray line_end_of(const QByteArray &bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    const qsizetype lf = bytes.indexOf('\n');
    if (cr < 0 || (lf >= 0 && lf < cr))
        return "\n";
    return cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? "\r\n" : "\r";
}

VersionGrids version_grids(bool added_on_both, const std::function<VersionText(int side)> &read)
{
    using Outcome = VersionGrids::Outcome;
    VersionGrids result;
    result.added_on_both = added_on_both;
    for (int side = added_on_both ? 1 : 0; side < 3; ++side) {
        VersionText version = read(side);
        if (version.unread) {
            result.outcome = Outcome::UNREAD;
            result.side = side;
            result.why_not = version.why_not;
            return result;
        }
        if (version.text)
            result.grids[side] = clean_level_grid(*version.text, &version.why_not);
        if (result.grids[side])
            continue;
        if (result.outcome == Outcome::PLAIN) {
            result.side = side;
            result.why_not = version.why_not;
        }
        if (side == 0 && version.text && conflict_marker_line(*version.text) > 0) {
            result.outcome = Outcome::CONFLICTED_BASE;
            continue;
        }
        result.outcome = Outcome::NOT_PLAIN;
        return result;
    }
    return result;
}

LevelFileMerge merge_level_file(const VersionGrids &versions, const QByteArray &line_end)
{
    const Grid &ours = *versions.grids[1];
    const Grid &theirs = *versions.grids[2];
    LevelFileMerge result;
    if (!versions.added_on_both) {
        result.merge = merge_levels(*versions.grids[0], ours, theirs);
    } else {
        result.added_on_both = true;
        result.merge.merged = ours;
        for (int y = 0; y < GRID_HEIGHT; ++y)
            for (int x = 0; x < GRID_WIDTH; ++x)
                if (ours[x][y] != theirs[x][y])
                    result.merge.cell_conflicts.push_back({x, y, CellType::EMPTY, ours[x][y], theirs[x][y]});
    }
    result.text = _level_text(result.merge.merged, line_end);
    return result;
}

QString cells_differ(int n)
{
    if (n == 0)
        return QStringLiteral("no cell differs between the two versions");
    return QString::number(n) + (n == 1 ? QStringLiteral(" cell differs") : QStringLiteral(" cells differ"))
        + QStringLiteral(" between the two versions");
}

LevelArgument merged_file_name(const QString &argument)
{
    return {argument, native_file_name(argument), printable_file_name(argument), json_file_name(argument), {}, {}, {}};
}

bool report_conflicts(const LevelFileMerge &file_merge, const LevelArgument &file, QIODevice &device, QString *error)
{
    const LevelMerge &merge = file_merge.merge;
    OutputStream cells(device);
    for (const CellConflict &c : merge.cell_conflicts)
        cells << file.printable << ':' << QByteArray::number(c.y + 1) << ':' << QByteArray::number(c.x + 1)
              << ": error: " << (file_merge.added_on_both ? _added_cell_message(c) : cell_conflict_message(c)).toUtf8()
              << " [merge-conflict]\n";
    if (!cells.finish()) {
        *error = cells.error();
        return false;
    }
    const std::unique_ptr<ReportWriter> rules = make_report_writer(ReportFormat::LINES, device);
    for (const LevelFinding &finding : merge.rule_conflicts)
        rules->add(file, finding);
    if (!rules->finish()) {
        *error = rules->error();
        return false;
    }
    return true;
}

} // namespace ow::levels
