// razirava-levels check --format: the reports CI systems read (GitHub's
// annotations, SARIF for code scanning, GitLab's Code Quality report) carry
// every finding where the CI shows it, escaped as the CI reads it, and a
// finding about a whole file too.

#include "level_file.h"

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Bears stand at x 1 and x 9 of the first row, so their findings are at columns 2 and 10.
const QByteArray TWO_BEARS = level_file_bytes({QStringLiteral(" P  G  D P"), QString(28, QLatin1Char('*'))});
const QByteArray WARN = "V" + level_file_bytes({QStringLiteral(" P  G  D"), QString(28, QLatin1Char('*'))});
#ifdef Q_OS_WIN
// Windows allows no colon in a name.
const QString ODD_NAME = QStringLiteral("50% a,b.txt");
#else
// Percent sign, space, comma and colon in one name: GitHub's properties need three of them
// escaped, and a URI reference needs the space escaped too.
const QString ODD_NAME = QStringLiteral("50% a,b:c.txt");
#endif

// Text that does not parse gives a warning and a null document. Its object() and array() are
// empty, so the caller's next comparison fails, with the parser's reason already in the log.
QJsonDocument _json(const ToolRun &run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    return document;
}

} // namespace

class TestLevelsFormats : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;

    // The files are named relative to _dir, where the tool runs, so reports hold the names as
    // given here. usage() does not go through this function, since it tries format options of its
    // own.
    ToolRun _check(const QString &format, const QStringList &files)
    {
        return run_levels_tool(
            QStringList{QStringLiteral("check"), QStringLiteral("--quiet"), QStringLiteral("--format"), format} + files,
            _dir.path());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(write_file(_dir.filePath(QStringLiteral("twobears")), TWO_BEARS));
        QVERIFY(write_file(_dir.filePath(QStringLiteral("warn")), WARN));
        // Puts a percent sign in the place of the V, so that both the file name and the message
        // hold a character that GitHub's format must escape.
        QVERIFY(write_file(_dir.filePath(ODD_NAME), "%" + WARN.mid(1)));
    }

    // Each format on one small pack: findings at a place, a warning, a
    // finding about a whole file (a missing one), and the exit status the
    // findings call for, whatever the format.
    void formats_data()
    {
        // MISSING in the expected text stands for the reason why the file "missing" cannot be
        // read, which formats() fills in when it runs.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("out");

        // Each of the two bears gets its own finding, at column x + 1. The missing file has no
        // line or column, so its severity follows the name directly.
        QTest::newRow("lines") << QStringLiteral("lines")
                               << QByteArray(
                                      "twobears:1:2: error: bear at (1, 0) is one of 2 bears; there must be "
                                      "exactly one [bear]\n"
                                      "twobears:1:10: error: bear at (9, 0) is one of 2 bears; there must be "
                                      "exactly one [bear]\n"
                                      "warn:1:1: warning: 'V' (U+0056) is not a level character; it is "
                                      "skipped and fills no cell [skipped-character]\n"
                                      "missing: error: MISSING [unreadable]\n");
        // The rule moves from the brackets at the end into the title property. For the missing
        // file, line and col are left out instead of being given as 0.
        QTest::newRow("github")
            << QStringLiteral("github")
            << QByteArray(
                   "::error file=twobears,line=1,col=2,title=bear::bear at (1, 0) is one of 2 bears; there "
                   "must be exactly one\n"
                   "::error file=twobears,line=1,col=10,title=bear::bear at (9, 0) is one of 2 bears; there "
                   "must be exactly one\n"
                   "::warning file=warn,line=1,col=1,title=skipped-character::'V' (U+0056) is not a level "
                   "character; it is skipped and fills no cell\n"
                   "::error file=missing,title=unreadable::MISSING\n");
    }

    void formats()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, out);
        const ToolRun run =
            _check(format, {QStringLiteral("twobears"), QStringLiteral("warn"), QStringLiteral("missing")});
        // The system's own words for a missing file.
        QString missing;
        // Called only for its error text; the level it returns is not used. Taking the words from
        // the same reader keeps the test independent of the system and its language.
        ow::read_level_file(_dir.filePath(QStringLiteral("missing")), &missing);
        // The search minds upper and lower case, so the file name "missing" in the expected text
        // is left alone. replace() changes the array it is called on, hence the copy.
        QCOMPARE(run.out, QByteArray(out).replace("MISSING", missing.toUtf8()));
        // The unreadable file decides the status: the errors in "twobears" alone would give 1, as
        // the last row of usage_data() shows.
        QCOMPARE(run.status, 2);
    }

    // The runner unescapes %25, %0D and %0A in a message, and %3A and %2C as
    // well in a property; anything else would end the property or the
    // command early.
    void github_escapes()
    {
        const ToolRun run = _check(QStringLiteral("github"), {ODD_NAME});
        // The space stays as it is. The percent sign of the name becomes %25, the comma %2C and
        // the colon, where the system allows one, %3A.
        const QByteArray name = QByteArray("50%25 a%2Cb") +
#ifdef Q_OS_WIN
            ".txt";
#else
            "%3Ac.txt";
#endif
        // The name is a property and the quoted character belongs to the message, so this one line
        // checks the escaping in both places.
        QCOMPARE(run.out, "::warning file=" + name
                     + ",line=1,col=1,title=skipped-character::'%25' (U+0025) is not a level character; it is "
                       "skipped and fills no cell\n");
        QCOMPARE(run.status, 0);
    }

    // Each rule described once, results pointing at their rule by index and
    // id, a place for every result (a whole-file finding at line 1), file
    // names as valid URI references.
    void sarif_report()
    {
        // The same file is checked twice, by its relative name and by its full path, because the
        // two need different URIs: a relative reference and a file URL.
        const QString absolute = _dir.filePath(QStringLiteral("twobears"));
        const ToolRun run =
            _check(QStringLiteral("sarif"),
                   {QStringLiteral("twobears"), QStringLiteral("missing"), ODD_NAME, QStringLiteral("warn"), absolute});
        QCOMPARE(run.status, 2);
        const QJsonObject log = _json(run).object();
        QCOMPARE(log[QStringLiteral("version")].toString(), QStringLiteral("2.1.0"));
        const QJsonObject sarif_run = log[QStringLiteral("runs")].toArray().first().toObject();
        // With code points, a character outside the basic plane counts as one column; in UTF-16
        // units it would count as two.
        QCOMPARE(sarif_run[QStringLiteral("columnKind")].toString(), QStringLiteral("unicodeCodePoints"));
        const QJsonArray rules =
            sarif_run[QStringLiteral("tool")][QStringLiteral("driver")][QStringLiteral("rules")].toArray();
        QStringList ids;
        for (const QJsonValue &rule : rules) {
            ids << rule[QStringLiteral("id")].toString();
            QVERIFY(!rule[QStringLiteral("shortDescription")][QStringLiteral("text")].toString().isEmpty());
        }
        // Rules come in the order in which the findings first use them: "twobears" brings the
        // first, "missing" the second and the odd name the third. The last two files add none,
        // since their rules are already listed.
        QCOMPARE(
            ids,
            (QStringList{QStringLiteral("bear"), QStringLiteral("unreadable"), QStringLiteral("skipped-character")}));
        QCOMPARE(rules[2][QStringLiteral("defaultConfiguration")][QStringLiteral("level")].toString(),
                 QStringLiteral("warning"));

        QStringList places;
        for (const QJsonValue &result : sarif_run[QStringLiteral("results")].toArray()) {
            // The default of -1 makes a result without an index fail the range check. With
            // toInt()'s own default of 0 it would pass as a result of the first rule.
            const int index = result[QStringLiteral("ruleIndex")].toInt(-1);
            QVERIFY(index >= 0 && index < rules.size());
            QCOMPARE(result[QStringLiteral("ruleId")].toString(), ids[index]);
            const QJsonObject location =
                result[QStringLiteral("locations")][0][QStringLiteral("physicalLocation")].toObject();
            const QJsonObject region = location[QStringLiteral("region")].toObject();
            // Not through arg(): a URI holds percent signs.
            places << location[QStringLiteral("artifactLocation")][QStringLiteral("uri")].toString()
                    + QStringLiteral(" %1:%2 %3 %4")
                          .arg(region[QStringLiteral("startLine")].toInt())
                          .arg(region[QStringLiteral("startColumn")].toInt())
                          .arg(result[QStringLiteral("level")].toString(), ids[index]);
        }
        QString uri = QString::fromUtf8(QUrl::fromLocalFile(absolute).toEncoded());
        // Encodes everything but letters, digits, "-", ".", "_", "~" and the slash, so "50%
        // a,b:c.txt" becomes "50%25%20a%2Cb%3Ac.txt".
        const QString odd = QString::fromLatin1(QUrl::toPercentEncoding(ODD_NAME, "/"));
        // Results follow the order of the arguments, and within a file the order of the text. The
        // full path gives the same two findings as the relative name, under its own URI.
        QCOMPARE(places,
                 (QStringList{
                     QStringLiteral("twobears 1:2 error bear"),
                     QStringLiteral("twobears 1:10 error bear"),
                     QStringLiteral("missing 1:0 error unreadable"),
                     odd + QStringLiteral(" 1:1 warning skipped-character"),
                     QStringLiteral("warn 1:1 warning skipped-character"),
                     uri + QStringLiteral(" 1:2 error bear"),
                     uri + QStringLiteral(" 1:10 error bear"),
                 }));
        // Checks the expected value itself. A space is not valid in a URI, and a colon in the
        // first part of a relative reference could be read as the end of a scheme.
        QVERIFY(!odd.contains(QLatin1Char(' ')) && !odd.contains(QLatin1Char(':')));
    }

    // Microsoft's validator checks the schema, SARIF's own rules and those
    // of GitHub's code scanning; it reports what it finds as a SARIF log of
    // its own.
    // Code scanning names the tool that found the results and its version,
    // the one `razirava-levels --version` gives, so that an alert can be
    // told to come from an older release.
    void sarif_names_the_tool_and_its_version()
    {
        const ToolRun run = _check(QStringLiteral("sarif"), {QStringLiteral("warn")});
        const QJsonObject driver =
            _json(run).object()[QStringLiteral("runs")][0][QStringLiteral("tool")][QStringLiteral("driver")].toObject();
        const ToolRun version = run_levels_tool({QStringLiteral("--version")}, _dir.path());
        QCOMPARE(driver[QStringLiteral("name")].toString(), QStringLiteral("razirava-levels"));
        QCOMPARE("razirava-levels " + driver[QStringLiteral("version")].toString().toUtf8() + '\n', version.out);
    }

    void sarif_validates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("sarif-multitool"));
        if (validator.isEmpty())
            QSKIP(
                "sarif-multitool is not installed (npm install -g @microsoft/sarif-multitool; "
                "scripts/install-deps.sh does it where npm is)");
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const ToolRun run =
            _check(QStringLiteral("sarif"),
                   {QStringLiteral("twobears"), QStringLiteral("missing"), ODD_NAME, QStringLiteral("warn")});
        const QString report = work.filePath(QStringLiteral("report.sarif"));
        const QString log = work.filePath(QStringLiteral("validation.sarif"));
        QVERIFY(write_file(report, run.out));
        // With GitHub's rules besides SARIF's own: code scanning wants each
        // rule described in full, with help. npm's sarif-multitool hands its
        // arguments to a shell, which would take the ';' for the end of a
        // command, so the list is quoted for that shell.
        const ToolRun validation = run_program(validator,
                                               {QStringLiteral("validate"), QStringLiteral("--rule-kind"),
                                                QStringLiteral("\"Gh;Sarif\""), QStringLiteral("-o"), log, report},
                                               work.path());
        QVERIFY2(validation.status == 0, validation.out.constData());
        const QJsonObject checked = QJsonDocument::fromJson(read_file(log)).object();
        const QJsonArray findings = checked[QStringLiteral("runs")][0][QStringLiteral("results")].toArray();
        QVERIFY2(checked.contains(QStringLiteral("runs")), validation.out.constData());
        // Nothing but the advice to name a web page about the tool, which
        // this one does not have (SARIF2005).
        for (const QJsonValue &finding : findings)
            QVERIFY2(finding[QStringLiteral("ruleId")].toString() == QStringLiteral("SARIF2005"),
                     qPrintable(finding[QStringLiteral("ruleId")].toString() + QLatin1Char(' ')
                                + QString::fromUtf8(QJsonDocument(finding[QStringLiteral("message")].toObject())
                                                        .toJson(QJsonDocument::Compact))));
    }

    // Each entry with the fields GitLab requires; a fingerprint that differs
    // from every other finding's and stays the same when the run checks
    // other files as well.
    void gitlab_report()
    {
        // Naming "twobears" twice gives the same two findings twice, the hardest case for distinct
        // fingerprints. With the missing file that makes 2 + 2 + 1 = 5 entries.
        const ToolRun run = _check(QStringLiteral("gitlab"),
                                   {QStringLiteral("twobears"), QStringLiteral("twobears"), QStringLiteral("missing")});
        QCOMPARE(run.status, 2);
        const QJsonArray entries = _json(run).array();
        QCOMPARE(entries.size(), 5);
        QSet<QString> fingerprints;
        for (const QJsonValue &entry : entries) {
            QVERIFY(!entry[QStringLiteral("description")].toString().isEmpty());
            QCOMPARE(entry[QStringLiteral("severity")].toString(), QStringLiteral("major"));
            fingerprints << entry[QStringLiteral("fingerprint")].toString();
        }
        // A set drops duplicates, so its size is 5 only if the repeated findings differ from their
        // first copies too.
        QCOMPARE(fingerprints.size(), 5);
        QCOMPARE(entries[1][QStringLiteral("check_name")].toString(), QStringLiteral("bear"));
        QCOMPARE(entries[1][QStringLiteral("location")][QStringLiteral("path")].toString(), QStringLiteral("twobears"));
        QCOMPARE(entries[1][QStringLiteral("location")][QStringLiteral("lines")][QStringLiteral("begin")].toInt(), 1);
        QCOMPARE(entries[4][QStringLiteral("check_name")].toString(), QStringLiteral("unreadable"));
        QCOMPARE(entries[4][QStringLiteral("location")][QStringLiteral("lines")][QStringLiteral("begin")].toInt(), 1);

        // The warning comes first and moves the bear findings from entries 0 and 1 to 1 and 2.
        // Their fingerprints must stay the same, so they cannot depend on the position in the
        // report.
        const ToolRun warned = _check(QStringLiteral("gitlab"), {QStringLiteral("warn"), QStringLiteral("twobears")});
        const QJsonArray again = _json(warned).array();
        QCOMPARE(again.size(), 3);
        QCOMPARE(again[0][QStringLiteral("severity")].toString(), QStringLiteral("minor"));
        QCOMPARE(again[1][QStringLiteral("fingerprint")], entries[0][QStringLiteral("fingerprint")]);
        QCOMPARE(again[2][QStringLiteral("fingerprint")], entries[1][QStringLiteral("fingerprint")]);
    }

    // GitLab tells a merge request's new findings by their fingerprints, so a
    // finding's stays the same when the branch adds another finding before it:
    // a different one on its line, or the same one higher up. (Otherwise the
    // finding that was already there shows as fixed, and again as new.)
    void gitlab_fingerprint_stays_when_findings_are_added_data()
    {
        QTest::addColumn<QStringList>("edited");
        QTest::newRow("another finding before it on its line")
            << QStringList{QStringLiteral(" P  G  D"), QString(), QStringLiteral(" W  V").leftJustified(30)};
        QTest::newRow("the same finding on the line above")
            << QStringList{QStringLiteral(" P  G  D"), QStringLiteral("    V").leftJustified(29),
                           QStringLiteral("    V").leftJustified(29)};
    }

    void gitlab_fingerprint_stays_when_findings_are_added()
    {
        QFETCH(QStringList, edited);
        // Each V and W is skipped, so a line with one holds 29 characters
        // and still its 28 cells: the letters are its only findings.
        const QString file = _dir.filePath(QStringLiteral("edited"));
        const auto fingerprint_at_line_3 = [](const QJsonArray &entries) {
            for (const QJsonValue &entry : entries)
                if (entry[QStringLiteral("location")][QStringLiteral("lines")][QStringLiteral("begin")].toInt() == 3
                    && entry[QStringLiteral("description")].toString().startsWith(QStringLiteral("'V'")))
                    return entry[QStringLiteral("fingerprint")].toString();
            return QString();
        };
        QVERIFY(write_file(
            file,
            level_file_bytes({QStringLiteral(" P  G  D"), QString(), QStringLiteral("    V").leftJustified(29)})));
        const QJsonArray before = _json(_check(QStringLiteral("gitlab"), {QStringLiteral("edited")})).array();
        QVERIFY(write_file(file, level_file_bytes(edited)));
        const QJsonArray after = _json(_check(QStringLiteral("gitlab"), {QStringLiteral("edited")})).array();
        QCOMPARE(after.size(), before.size() + 1);
        QVERIFY(!fingerprint_at_line_3(before).isEmpty());
        QCOMPARE(fingerprint_at_line_3(after), fingerprint_at_line_3(before));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");

        // The whole message is given here, with the list of accepted names, so a new format has to
        // be added to this text as well.
        QTest::newRow("unknown format")
            << QStringList{QStringLiteral("--format"), QStringLiteral("xml"), QStringLiteral("warn")} << 2
            << QByteArray("razirava-levels: unknown format 'xml' (one of lines, json, github, sarif, gitlab)\n");
        // The option is accepted with an equals sign as well as with a separate word, which
        // _check() uses. Asking for two different formats is refused with status 2, before any
        // summary.
        QTest::newRow("two formats") << QStringList{QStringLiteral("--json"), QStringLiteral("--format=sarif"),
                                                    QStringLiteral("warn")}
                                     << 2
                                     << QByteArray("razirava-levels: --json and --format sarif ask for two formats\n");
        // Naming the same format twice is no conflict, so the check runs: the two bears give
        // status 1, and the summary goes to the error output, apart from the JSON.
        QTest::newRow("--json is json") << QStringList{QStringLiteral("--json"), QStringLiteral("--format=json"),
                                                       QStringLiteral("twobears")}
                                        << 1 << QByteArray("1 file, 2 errors, 0 warnings\n");
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        const ToolRun run = run_levels_tool(QStringList{QStringLiteral("check")} + arguments, _dir.path());
        // Only the beginning is compared, so further text after the expected message does not fail
        // the test.
        QVERIFY2(run.err.startsWith(err), run.err.constData());
        QCOMPARE(run.status, status);
    }
};

// Like the other test programs of this kind, it runs without a display: the macro makes a main()
// with a QCoreApplication and passes the class to Qt Test.
QTEST_GUILESS_MAIN(TestLevelsFormats)
#include "test_levels_formats.moc"
