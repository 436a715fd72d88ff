#include "check_command.h"

#include "report_writer.h"
#include "level_argument.h"
#include "level_checks.h"
#include "output_stream.h"

#include <memory>
#include <optional>

namespace ow::levels {

namespace {

const char *const CHECK_HELP =
    "Reads each level FILE as the level editor's Open does and reports what is\n"
    "wrong with it, one finding per line:\n"
    "\n"
    "  FILE:LINE:COLUMN: SEVERITY: MESSAGE [RULE]\n"
    "  FILE: SEVERITY: MESSAGE [RULE]          (about the whole file)\n"
    "\n"
    "Options:\n"
    "  --json       print one JSON array of findings instead\n"
    "  -q, --quiet  print no summary line on standard error\n"
    "  -h, --help   show this help\n"
    "\n"
    "Exit status: 0 when no finding is an error (warnings allowed), 1 when one\n"
    "is, 2 for a usage error or a file that cannot be read.\n"
    "The rules are described in razirava-levels(1).\n";

struct Tally {
    int files = 0;
    int errors = 0;
    int warnings = 0;
    bool unreadable = false;
};

QString _plural(int n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

int run_check(const CommandCall &call)
{
    CommandOptions options(call, CHECK_HELP);
    const QCommandLineOption json_option(QStringLiteral("json"));
    const QCommandLineOption quiet_option(QStringList{QStringLiteral("q"), QStringLiteral("quiet")});
    options.add({json_option, quiet_option});
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList files = options.operands();
    if (files.isEmpty())
        return options.usage_error(QStringLiteral("no FILE to check"));
    const ReportFormat format = options.is_set(json_option) ? ReportFormat::JSON : ReportFormat::LINES;

    Tally tally;
    const std::unique_ptr<ReportWriter> report = make_report_writer(format, call.out);
    for (const QString &file : files) {
        ++tally.files;
        const LevelArgument level = read_level_argument(file);
        const auto add = [&](const LevelFinding &finding) {
            ++(finding.severity() == Severity::ERROR ? tally.errors : tally.warnings);
            report->add(level, finding);
        };
        if (!level.text) {
            tally.unreadable = true;
            add(unreadable_finding(level.error));
            continue;
        }
        check_level_text(*level.text, add);
    }
    const bool written = report->finish();
    if (!written)
        report_unwritten(call.err, "the report", report->error());

    if (!options.is_set(quiet_option))
        call.err.write((_plural(tally.files, "file", "files") + QStringLiteral(", ")
                        + _plural(tally.errors, "error", "errors") + QStringLiteral(", ")
                        + _plural(tally.warnings, "warning", "warnings") + QLatin1Char('\n'))
                           .toUtf8());
    if (tally.unreadable || !written)
        return 2;
    return tally.errors > 0 ? 1 : 0;
}

} // namespace ow::levels
