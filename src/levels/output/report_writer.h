#pragma once
// Findings written out as they come, in one of the report formats `check`
// offers. Nothing is kept per finding or per file: a pack of any size, and a
// file of any number of findings, costs the memory of one finding.

#include "level_argument.h"
#include "level_checks.h"
#include "output_stream.h"

#include <QIODevice>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace ow::levels {

enum class ReportFormat {
    LINES,  // FILE:LINE:COLUMN: SEVERITY: MESSAGE [RULE], as compilers print them
    JSON,   // one JSON array of objects
    GITHUB, // GitHub Actions' workflow commands (::error file=...::...)
    SARIF,  // SARIF 2.1.0, for code scanning
    GITLAB, // GitLab's Code Quality report
};
constexpr std::array<ReportFormat, 5> REPORT_FORMATS{ReportFormat::LINES, ReportFormat::JSON, ReportFormat::GITHUB,
                                                     ReportFormat::SARIF, ReportFormat::GITLAB};

// As the command line names it: "lines", "json", ...
const char *report_format_name(ReportFormat format);
// The format of that name, or nothing.
std::optional<ReportFormat> report_format(const QString &name);

class ReportWriter
{
public:
    virtual ~ReportWriter() = default;
    ReportWriter(const ReportWriter &) = delete;
    ReportWriter &operator=(const ReportWriter &) = delete;

    // Called before the findings of each file, in the order the files were given.
    virtual void begin_file(const LevelArgument &file) { Q_UNUSED(file); }
    // One finding about the file begun last.
    virtual void add(const LevelArgument &file, const LevelFinding &finding) = 0;
    // Ends the report. Whether every byte of it was written; if not,
    // error() says why.
    bool finish();
    QString error() const { return _out.error(); }

protected:
    explicit ReportWriter(QIODevice &out);
    // What ends the document, if anything does.
    virtual void _close() {}

    OutputStream _out;
};

std::unique_ptr<ReportWriter> make_report_writer(ReportFormat format, QIODevice &out);

// One finding as check's lines have it, FILE:LINE:COLUMN: SEVERITY: MESSAGE
// [RULE]; other commands that print findings for people (route) write them
// through this.
void write_finding_line(OutputStream &out, const LevelArgument &file, const LevelFinding &finding);

class JsonWriter;
// One finding as `check --json` writes it: an object with its members in the
// order Qt sorts them, null where there is no number. Other commands that
// report findings in JSON (route) write them through this, so the two agree.
void write_finding_json(JsonWriter &json, const LevelArgument &file, const LevelFinding &finding);

} // namespace ow::levels
