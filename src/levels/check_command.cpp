#include "check_command.h"

#include "command_line.h"
#include "level_checks.h"
#include "level_file.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// Written out in pieces of this size, so that a pack of thousands of files
// costs a handful of writes and a report of any size little memory.
constexpr qsizetype REPORT_CHUNK = 64 * 1024;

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

void _append_line(QByteArray &report, const QByteArray &name, const LevelFinding &finding)
{
    report += name;
    if (finding.has_position())
        report += ':' + QByteArray::number(finding.line) + ':' + QByteArray::number(finding.column);
    report += ": ";
    report += severity_name(finding.severity());
    report += ": ";
    report += finding.message.toUtf8();
    report += " [";
    report += rule_name(finding.rule);
    report += "]\n";
}

QJsonValue _number_or_null(bool present, int value)
{
    return present ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonObject _json_finding(const QString &name, const LevelFinding &finding)
{
    return QJsonObject{
        {QStringLiteral("file"), name},
        {QStringLiteral("line"), _number_or_null(finding.has_position(), finding.line)},
        {QStringLiteral("column"), _number_or_null(finding.column > 0, finding.column)},
        {QStringLiteral("x"), _number_or_null(finding.has_cell(), finding.x)},
        {QStringLiteral("y"), _number_or_null(finding.has_cell(), finding.y)},
        {QStringLiteral("severity"), QLatin1String(severity_name(finding.severity()))},
        {QStringLiteral("rule"), QLatin1String(rule_name(finding.rule))},
        {QStringLiteral("message"), finding.message},
    };
}

std::vector<LevelFinding> _check_file(const QString &argument, Tally &tally)
{
    QString error;
    const std::optional<QString> text = read_native_level_file(native_file_name(argument), &error);
    if (!text) {
        tally.unreadable = true;
        return {unreadable_finding(error)};
    }
    return check_level_text(*text);
}

} // namespace

int run_check(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    const QString command = QStringLiteral("check");
    QCommandLineParser parser;
    const QCommandLineOption json_option(QStringLiteral("json"));
    const QCommandLineOption quiet_option(QStringList{QStringLiteral("q"), QStringLiteral("quiet")});
    const QCommandLineOption help_option(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({json_option, quiet_option, help_option});
    if (!parser.parse(arguments))
        return usage_error(err, parser.errorText(), usage_lines({CHECK_SYNOPSIS}), command);
    if (parser.isSet(help_option)) {
        out.write(usage_lines({CHECK_SYNOPSIS}) + CHECK_HELP);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return usage_error(err, QStringLiteral("no FILE to check"), usage_lines({CHECK_SYNOPSIS}), command);
    const bool json = parser.isSet(json_option);

    Tally tally;
    QByteArray report;
    QJsonArray json_report;
    bool written = true;
    for (const QString &file : files) {
        ++tally.files;
        const std::vector<LevelFinding> findings = _check_file(file, tally);
        if (findings.empty())
            continue;
        const QByteArray printable = json ? QByteArray() : printable_file_name(file);
        const QString json_name = json ? json_file_name(file) : QString();
        for (const LevelFinding &finding : findings) {
            ++(finding.severity() == Severity::ERROR ? tally.errors : tally.warnings);
            if (json)
                json_report.append(_json_finding(json_name, finding));
            else
                _append_line(report, printable, finding);
        }
        if (report.size() >= REPORT_CHUNK) {
            written = out.write(report) == report.size() && written;
            report.clear();
        }
    }
    if (json)
        report = QJsonDocument(json_report).toJson(QJsonDocument::Indented);
    written = out.write(report) == report.size() && written;
    if (!written)
        err.write(QByteArray(PROGRAM_NAME) + ": the report could not be written: " + out.errorString().toUtf8()
                  + '\n');

    if (!parser.isSet(quiet_option))
        err.write((_plural(tally.files, "file", "files") + QStringLiteral(", ")
                   + _plural(tally.errors, "error", "errors") + QStringLiteral(", ")
                   + _plural(tally.warnings, "warning", "warnings") + QLatin1Char('\n'))
                      .toUtf8());
    if (tally.unreadable || !written)
        return 2;
    return tally.errors > 0 ? 1 : 0;
}

} // namespace ow::levels
