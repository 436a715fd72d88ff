#pragma once
// Findings written out as they come, in one of the report formats `check`
// offers. Nothing is kept per finding or per file: a pack of any size, and a
// file of any number of findings, costs the memory of one finding.

#include "level_argument.h"
#include "level_checks.h"
#include "output_stream.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

namespace ow::levels {

enum class ReportFormat {
    LINES, // FILE:LINE:COLUMN: SEVERITY: MESSAGE [RULE], as compilers print them
    JSON,  // one JSON array of objects
};

// The format of that name ("lines", "json", ...), or nothing.
std::optional<ReportFormat> report_format(const QString &name);

class ReportWriter
{
public:
    virtual ~ReportWriter() = default;
    ReportWriter(const ReportWriter &) = delete;
    ReportWriter &operator=(const ReportWriter &) = delete;

    // One finding about `file`. The findings of one file come together.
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

} // namespace ow::levels
