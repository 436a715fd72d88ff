#include "report_writer.h"

#include "command_kit.h"
#include "git.h"
#include "json_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ow::levels {

namespace {

class LinesReport : public ReportWriter
{
public:
    explicit LinesReport(QIODevice &out) : ReportWriter(out) {}

    void add(const LevelArgument &file, const LevelFinding &finding) override
    {
        write_finding_line(_out, file, finding);
    }
};

// The array `check --json` has always printed: the members of each object in
// the order Qt sorts them, no number where there is none.
class JsonReport : public ReportWriter
{
public:
    explicit JsonReport(QIODevice &out) : ReportWriter(out), _json(_out) { _json.begin_array(); }

    void add(const LevelArgument &file, const LevelFinding &finding) override
    {
        write_finding_json(_json, file, finding);
    }

private:
    void _close() override { _json.end_array(); }

    JsonWriter _json;
};

// GitHub Actions' workflow commands: each finding becomes an annotation on
// the file and line in the run's summary and the pull request. Properties
// and message are escaped as the runner unescapes them, so that no name or
// message can end the command or start another.
class GithubReport : public ReportWriter
{
public:
    explicit GithubReport(QIODevice &out) : ReportWriter(out) {}

    void add(const LevelArgument &file, const LevelFinding &finding) override
    {
        _out << "::" << severity_name(finding.severity()) << " file=" << _escaped(file.json, true);
        if (finding.has_position())
            _out << ",line=" << qint64(finding.line);
        if (finding.column > 0)
            _out << ",col=" << qint64(finding.column);
        _out << ",title=" << rule_name(finding.rule) << "::" << _escaped(finding.message, false) << '\n';
    }

private:
    static QByteArray _escaped(const QString &text, bool property)
    {
        const QByteArray plain = text.toUtf8();
        const char *special = property ? "%\r\n:," : "%\r\n";
        if (std::none_of(plain.begin(), plain.end(), [&](char ch) { return std::strchr(special, ch) && ch; }))
            return plain;
        QByteArray escaped;
        for (const char ch : plain) {
            switch (ch) {
            case '%':
                escaped += "%25";
                break;
            case '\r':
                escaped += "%0D";
                break;
            case '\n':
                escaped += "%0A";
                break;
            case ':':
                escaped += property ? "%3A" : ":";
                break;
            case ',':
                escaped += property ? "%2C" : ",";
                break;
            default:
                escaped += ch;
            }
        }
        return escaped;
    }
};

// A finding's file as a URI reference: relative names stay relative (code
// scanning takes them from the repository's root), absolute ones become file
// URIs with an empty authority (file:///...), so that no first folder is ever
// read as a host; every byte outside the unreserved characters and '/' is
// percent-encoded, so that any name the system allows makes a valid URI that
// decodes back to it. Whether a name is absolute is the system's question,
// not Qt's: to Qt a name starting with ':' is a resource, and absolute.
QByteArray _file_uri(const LevelArgument &file)
{
#ifdef Q_OS_WIN
    QByteArray path = file.json.toUtf8();
    path.replace('\\', '/');
    if (path.startsWith("//")) // \\server\share, where a host is meant
        return "file:" + path.toPercentEncoding("/");
    if (path.size() >= 3 && path[1] == ':' && path[2] == '/') // the drive's colon stays, as file URIs spell it
        return "file:///" + path.left(2) + path.mid(2).toPercentEncoding("/");
    if (!path.startsWith('/'))
        return path.toPercentEncoding("/");
    return "file://" + path.toPercentEncoding("/");
#else
    const QByteArray path = file.native;
    if (!path.startsWith('/'))
        return path.toPercentEncoding("/");
    return "file://" + path.toPercentEncoding("/");
#endif
}

// SARIF 2.1.0, as code scanning takes it. A rule is described once, when it
// is first met, so the results come first and the tool with its rules after
// them (the order of an object's members carries no meaning). A finding about
// the whole file points at its first line, since code scanning places every
// result at a line.
class SarifReport : public ReportWriter
{
public:
    explicit SarifReport(QIODevice &out) : ReportWriter(out), _json(_out)
    {
        _json.begin_object();
        _json.key("$schema").value(QLatin1String("https://json.schemastore.org/sarif-2.1.0.json"));
        _json.key("version").value(QLatin1String("2.1.0"));
        _json.key("runs").begin_array();
        _json.begin_object();
        _json.key("columnKind").value(QLatin1String("unicodeCodePoints"));
        _json.key("results").begin_array();
    }

    void add(const LevelArgument &file, const LevelFinding &finding) override
    {
        _json.begin_object();
        _json.key("ruleId").value(QLatin1String(rule_name(finding.rule)));
        _json.key("ruleIndex").value(_rule_index(finding.rule));
        _json.key("level").value(QLatin1String(severity_name(finding.severity())));
        _json.key("message").begin_object();
        _json.key("text").value(finding.message);
        _json.end_object();
        _json.key("locations").begin_array();
        _json.begin_object();
        _json.key("physicalLocation").begin_object();
        _json.key("artifactLocation").begin_object();
        _json.key("uri").value(QLatin1String(_file_uri(file)));
        _json.end_object();
        _json.key("region").begin_object();
        _json.key("startLine").value(finding.has_position() ? finding.line : 1);
        if (finding.column > 0)
            _json.key("startColumn").value(finding.column);
        _json.end_object();
        _json.end_object();
        _json.end_object();
        _json.end_array();
        _json.end_object();
    }

private:
    qint64 _rule_index(LevelRule rule)
    {
        const auto known = std::find(_rules.begin(), _rules.end(), rule);
        if (known != _rules.end())
            return known - _rules.begin();
        _rules.push_back(rule);
        return qint64(_rules.size()) - 1;
    }

    void _close() override
    {
        _json.end_array();
        _json.key("tool").begin_object();
        _json.key("driver").begin_object();
        _json.key("name").value(QLatin1String(PROGRAM_NAME));
        _json.key("version").value(QLatin1String(RAZIRAVA_VERSION));
        _json.key("rules").begin_array();
        for (const LevelRule rule : _rules) {
            _json.begin_object();
            _json.key("id").value(QLatin1String(rule_name(rule)));
            const RuleDescriptor &row = rule_descriptor(rule);
            _json.key("shortDescription").begin_object();
            _json.key("text").value(QString::fromUtf8(row.description));
            _json.end_object();
            _json.key("fullDescription").begin_object();
            _json.key("text").value(QString::fromUtf8(row.help));
            _json.end_object();
            _json.key("help").begin_object();
            _json.key("text").value(QString::fromUtf8(row.help));
            _json.end_object();
            _json.key("defaultConfiguration").begin_object();
            _json.key("level").value(QLatin1String(severity_name(row.severity)));
            _json.end_object();
            _json.end_object();
        }
        _json.end_array();
        _json.end_object();
        _json.end_object();
        _json.end_object();
        _json.end_array();
        _json.end_object();
    }

    JsonWriter _json;
    // The rules met so far, in the order of their indices: a few at most.
    std::vector<LevelRule> _rules;
};

// GitLab's Code Quality report: the findings of a merge request's branch are
// told from those of its target by their fingerprints, so a fingerprint
// depends on what the finding is and where (file, rule, place, message), and
// not on what else the run checked. Findings alike in all of that are told
// apart by how many came before: the same file named twice in a row, or the
// same finding twice at one place. (A file named again later gives the very
// findings again, with their fingerprints; nothing is kept per file to tell.)
class GitlabReport : public ReportWriter
{
public:
    explicit GitlabReport(QIODevice &out) : ReportWriter(out), _json(_out) { _json.begin_array(); }

    void begin_file(const LevelArgument &file) override
    {
        _file_repeats = file.json == _last_file ? _file_repeats + 1 : 0;
        _last_file = file.json;
        _path = _repository_path(file.json);
        _file_key = _path.toUtf8();
        _last = LevelFinding();
        _last.line = -1;
    }

    void add(const LevelArgument &, const LevelFinding &finding) override
    {
        const bool again = finding.line == _last.line && finding.column == _last.column && finding.rule == _last.rule
            && finding.message == _last.message;
        _repeats = again ? _repeats + 1 : 0;
        _last = finding;
        _hash.reset();
        const char separator = '\0';
        for (const QByteArray &part :
             {_file_key, QByteArray(rule_name(finding.rule)), QByteArray::number(finding.line),
              QByteArray::number(finding.column), finding.message.toUtf8(), QByteArray::number(_file_repeats)}) {
            _hash.addData(part);
            _hash.addData(QByteArrayView(&separator, 1));
        }
        _hash.addData(QByteArray::number(_repeats));
        _json.begin_object();
        _json.key("description").value(finding.message);
        _json.key("check_name").value(QLatin1String(rule_name(finding.rule)));
        _json.key("fingerprint").value(QLatin1String(_hash.result().toHex()));
        _json.key("severity").value(QLatin1String(finding.severity() == Severity::ERROR ? "major" : "minor"));
        _json.key("location").begin_object();
        _json.key("path").value(_path);
        _json.key("lines").begin_object();
        // A finding about the whole file is shown at its first line.
        _json.key("begin").value(finding.has_position() ? finding.line : 1);
        _json.end_object();
        _json.end_object();
        _json.end_object();
    }

private:
    void _close() override { _json.end_array(); }

    // GitLab places a finding by its path from the repository's root, so a
    // file named as ./levels/x.txt or $CI_PROJECT_DIR/levels/x.txt is
    // levels/x.txt, wherever the runner keeps its clone; outside git the
    // current folder stands for the root.
    QString _repository_path(const QString &name)
    {
        if (_root.isEmpty()) {
            const GitRun git = run_git({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
            // Up to git's line end: a root named "clone " is not "clone".
            const QString top =
                git.ok() ? QString::fromUtf8(git.out.endsWith('\n') ? git.out.chopped(1) : git.out) : QString();
            _root = top.isEmpty() ? QDir::currentPath() : top;
        }
        const QDir root(_root);
        const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(name));
        QString path = root.relativeFilePath(absolute);
        if (path.startsWith(QStringLiteral("../"))) {
            // Reached through a link to the clone: git names its real place.
            const QFileInfo info(absolute);
            if (const QString folder = info.canonicalPath(); !folder.isEmpty())
                path = root.relativeFilePath(QDir(folder).filePath(info.fileName()));
        }
        return path;
    }

    JsonWriter _json;
    // Found once, on the first file.
    QString _root;
    QString _path;
    // Told apart, not kept secret: MD5, as Code Climate's engines use, is
    // quick enough for the million findings a file can have.
    QCryptographicHash _hash{QCryptographicHash::Md5};
    QString _last_file;
    QByteArray _file_key;
    int _file_repeats = 0;
    LevelFinding _last;
    int _repeats = 0;
};
} // namespace

const char *report_format_name(ReportFormat format)
{
    switch (format) {
    case ReportFormat::LINES:
        return "lines";
    case ReportFormat::JSON:
        return "json";
    case ReportFormat::GITHUB:
        return "github";
    case ReportFormat::SARIF:
        return "sarif";
    case ReportFormat::GITLAB:
        return "gitlab";
    }
    return "";
}

std::optional<ReportFormat> report_format(const QString &name)
{
    for (const ReportFormat format : REPORT_FORMATS)
        if (name == QLatin1String(report_format_name(format)))
            return format;
    return std::nullopt;
}

ReportWriter::ReportWriter(QIODevice &out) : _out(out)
{}

bool ReportWriter::finish()
{
    _close();
    return _out.finish();
}

std::unique_ptr<ReportWriter> make_report_writer(ReportFormat format, QIODevice &out)
{
    switch (format) {
    case ReportFormat::LINES:
        break;
    case ReportFormat::JSON:
        return std::make_unique<JsonReport>(out);
    case ReportFormat::GITHUB:
        return std::make_unique<GithubReport>(out);
    case ReportFormat::SARIF:
        return std::make_unique<SarifReport>(out);
    case ReportFormat::GITLAB:
        return std::make_unique<GitlabReport>(out);
    }
    return std::make_unique<LinesReport>(out);
}

void write_finding_line(OutputStream &out, const LevelArgument &file, const LevelFinding &finding)
{
    out << file.printable;
    if (finding.has_position())
        out << ':' << QByteArray::number(finding.line) << ':' << QByteArray::number(finding.column);
    out << ": " << severity_name(finding.severity()) << ": " << finding.message.toUtf8() << " ["
        << rule_name(finding.rule) << "]\n";
}

void write_finding_json(JsonWriter &json, const LevelArgument &file, const LevelFinding &finding)
{
    json.begin_object();
    json.key("column").number_or_null(finding.column > 0, finding.column);
    json.key("file").value(file.json);
    json.key("line").number_or_null(finding.has_position(), finding.line);
    json.key("message").value(finding.message);
    json.key("rule").value(QLatin1String(rule_name(finding.rule)));
    json.key("severity").value(QLatin1String(severity_name(finding.severity())));
    json.key("x").number_or_null(finding.has_cell(), finding.x);
    json.key("y").number_or_null(finding.has_cell(), finding.y);
    json.end_object();
}

} // namespace ow::levels
