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

} // namespace

std::optional<Grid> clean_level_grid(QStringView text, QString *why_not)
{
    // The gravest reason, which rule order puts first: a misshapen text
    // before a character in it that is skipped. The findings stream by and
    // only that one is kept: a large text that is no level (a README under
    // *.txt) has a finding for nearly every character, and a list of them
    // all would cost hundreds of times the text's size.
    std::optional<LevelFinding> reason;
    check_level_text(text, [&reason](const LevelFinding &finding) {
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

LevelFileMerge merge_level_file(const Grid &base, const Grid &ours, const Grid &theirs, const QByteArray &line_end)
{
    LevelFileMerge result{merge_levels(base, ours, theirs), {}};
    result.text = encode_grid(result.merge.merged);
    if (line_end != "\n")
        result.text.replace("\n", line_end);
    return result;
}

LevelArgument merged_file_name(const QString &argument)
{
    return {argument, native_file_name(argument), printable_file_name(argument), json_file_name(argument), {}, {}, {}};
}

bool report_conflicts(const LevelMerge &merge, const LevelArgument &file, QIODevice &device, QString *error)
{
    OutputStream cells(device);
    for (const CellConflict &c : merge.cell_conflicts)
        cells << file.printable << ':' << QByteArray::number(c.y + 1) << ':' << QByteArray::number(c.x + 1)
              << ": error: " << cell_conflict_message(c).toUtf8() << " [merge-conflict]\n";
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
