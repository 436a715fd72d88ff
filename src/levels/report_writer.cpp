/*
 * Writes findings one by one as they are added, either as text lines or as one JSON array. A
 * caller gets a writer from make_report_writer, calls add for each finding and then finish, which
 * lets the format write its ending before the output is finished. Without finish the JSON array
 * stays open.
 */
#include "report_writer.h"

#include "json_writer.h"

namespace ow::levels {

namespace {

class LinesReport : public ReportWriter
{
public:
    explicit LinesReport(QIODevice &out)
        : ReportWriter(out)
    {
    }

    void add(const LevelArgument &file, const LevelFinding &finding) override
    {
        _out << file.printable;
        // Without a position the name is followed directly by the severity; with one it reads like
        // NAME:3:7: SEVERITY: MESSAGE [RULE].
        if (finding.has_position())
            _out << ':' << QByteArray::number(finding.line) << ':' << QByteArray::number(finding.column);
        _out << ": " << severity_name(finding.severity()) << ": " << finding.message.toUtf8() << " ["
             << rule_name(finding.rule) << "]\n";
    }
};

// The array `check --json` has always printed: the members of each object in
// the order Qt sorts them, no number where there is none.
class JsonReport : public ReportWriter
{
public:
    explicit JsonReport(QIODevice &out)
        : ReportWriter(out)
        , _json(_out)
    {
        // Opened here and not at the first finding, so a report with no findings is still an
        // array, an empty one.
        _json.begin_array();
    }

    void add(const LevelArgument &file, const LevelFinding &finding) override
    {
        _json.begin_object();
        // The column is tested by its own value, apart from the line; x and y share one test, so
        // they are numbers or null together.
        _json.key("column").number_or_null(finding.column > 0, finding.column);
        _json.key("file").value(file.json);
        _json.key("line").number_or_null(finding.has_position(), finding.line);
        _json.key("message").value(finding.message);
        _json.key("rule").value(QLatin1String(rule_name(finding.rule)));
        _json.key("severity").value(QLatin1String(severity_name(finding.severity())));
        _json.key("x").number_or_null(finding.has_cell(), finding.x);
        _json.key("y").number_or_null(finding.has_cell(), finding.y);
        _json.end_object();
    }

private:
    void _close() override { _json.end_array(); }

    // Writes into the base's _out, which is constructed before this member.
    JsonWriter _json;
};

} // namespace

std::optional<ReportFormat> report_format(const QString &name)
{
    // The match is exact and minds case: "JSON" gives no format.
    if (name == QLatin1String("lines"))
        return ReportFormat::LINES;
    if (name == QLatin1String("json"))
        return ReportFormat::JSON;
    return std::nullopt;
}

ReportWriter::ReportWriter(QIODevice &out)
    : _out(out)
{
}

bool ReportWriter::finish()
{
    // The ending has to go out before _out.finish(), whose result is the caller's answer.
    _close();
    return _out.finish();
}

std::unique_ptr<ReportWriter> make_report_writer(ReportFormat format, QIODevice &out)
{
    switch (format) {
    // Leaves the switch for the return below, which keeps a writer coming back on every path.
    case ReportFormat::LINES:
        break;
    case ReportFormat::JSON:
        return std::make_unique<JsonReport>(out);
    }
    return std::make_unique<LinesReport>(out);
}

} // namespace ow::levels
