// razirava-levels and its rules as a user meets them: each rule found on a
// level of its own, the finishing rules in every report format, check
// --ignore, a merge that would strand the door, and each rule of the program
// described in its manual page and the README.

#include "level_checks.h"

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>

namespace {

// Returns the level as bytes, not as a QString, so that a test can write it to a file unchanged or
// edit single cells by their offset.
QByteArray _rock(const QStringList &rows)
{
    return rock_level_text(rows).toUtf8();
}

// A candy at the bottom of each of two pits, no ladder out of either.
const QString PITS = QStringLiteral("##### #### ");
// Counting from 0, the bear stands at (8, 0) and the door at (7, 0). The gaps at columns 5 and 10
// lead down to candies at (5, 3) and (10, 3). The expected messages below quote these coordinates,
// so moving a column here means changing them too.
const QByteArray TWO_PITS = _rock({QStringLiteral("       DP"), PITS, PITS, QStringLiteral("#####G####G")});
// Two ladders up out of a pit, under bars that keep the ground whole.
const QString SHAFTS = QStringLiteral("#### |#|");
// The ladders are columns 5 and 7 of rows 1 to 3, the bars lie above them in row 0, the candy is
// at (4, 3) and the door at (11, 0). The space at (6, 3) joins the two shafts at the bottom, so
// either ladder alone still leads out.
const QByteArray TWO_LADDERS = _rock({QStringLiteral("     - -  PD"), SHAFTS, SHAFTS, QStringLiteral("####G| |")});

// For each rule of the table, a small file on which that rule and no other
// fires; nothing for a rule not known here.
std::optional<QByteArray> _rule_fixture(const QByteArray &rule)
{
    // The plain level with one bear, one candy and one door on open ground. Several fixtures are
    // this level with a single thing spoiled, so that no second rule has a reason to fire.
    const QByteArray level = _rock({QStringLiteral(" P  G  D")});
    QByteArray short_line = level;
    // A row takes GRID_WIDTH bytes and its newline, so this offset is the first cell of row 3.
    // Taking one byte out leaves that row one cell short and the other rows whole.
    short_line.remove(3 * (ow::GRID_WIDTH + 1), 1);
    const QString crates(ow::GRID_WIDTH, QLatin1Char('@'));
    // Keyed by the rule's name as the table spells it. Each file must set off its own rule exactly
    // once, since the test compares the whole list of findings and not just whether the rule is
    // among them.
    const std::map<QByteArray, QByteArray> fixtures{
        {"unreadable", "P G D \x80\n"},
        {"conflict-marker", "<<<<<<< ours\n" + level + "=======\n" + level + ">>>>>>> theirs\n"},
        {"shape", short_line},
        {"skipped-character", "V" + level},
        {"trailing-text", level + "a note\n"},
        {"bear", _rock({QStringLiteral("    G  D")})},
        {"door", _rock({QStringLiteral(" P  G")})},
        {"candy", _rock({QStringLiteral(" P     D")})},
        // Inside the rock, under a row of it.
        {"unreachable-candy", _rock({QStringLiteral(" P  G  D"), {}, QStringLiteral("##########G")})},
        {"unreachable-door", _rock({QStringLiteral(" P  G"), {}, QStringLiteral("#######D")})},
        {"candy-trap", TWO_PITS},
        // The bear drops down a shaft to the candy and cannot climb back.
        {"door-after-candy", _rock({QStringLiteral("D   P"), QStringLiteral("##### "), QStringLiteral("#####G")})},
        {"limit", _rock({QStringLiteral(" P  G  D"), {}, crates, crates.left(23)})},
        {"platform-width", _rock({QStringLiteral(" P  G  D"), {}, QStringLiteral("^^^^^")})},
    };
    // Looked up with find(), so that a rule without a fixture stays distinct from one whose
    // fixture is an empty file.
    const auto found = fixtures.find(rule);
    if (found == fixtures.end())
        return std::nullopt;
    return found->second;
}

// Blanks column x in rows 1 to 3, the rows that hold the ladders of TWO_LADDERS, and leaves the
// bar in row 0. The level is taken by value, so the shared constant stays as it is. It must have
// at least four full rows, because cells are addressed by byte offset.
QByteArray _without_ladder(QByteArray level, int x)
{
    // With x = 5 the first byte changed is 1 * (GRID_WIDTH + 1) + 5, the extra one per row being
    // the newline.
    for (int y = 1; y <= 3; ++y)
        level[y * (ow::GRID_WIDTH + 1) + x] = ' ';
    return level;
}

} // namespace

// Most tests run the tool on the small files that initTestCase() puts in one shared folder and
// compare its standard output, standard error and exit status. Qt Test calls a slot once for each
// row of the slot of the same name ending in _data, and QFETCH must use the column names and types
// declared there.
class TestLevelsRules : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object and is shared by its tests, so a file name used by one test
    // must not clash with another's. The folder is deleted with the object.
    QTemporaryDir _dir;

    // Runs in the shared folder, so tests can pass bare names such as "pits" and expect reports
    // that begin with "pits:4:11", free of the temporary path.
    ToolRun _run(const QStringList &arguments) { return run_levels_tool(arguments, _dir.path()); }

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them all if a check here fails, so they
    // can rely on "pits", "bears" and "warn" being there.
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(write_file(_dir.filePath(QStringLiteral("pits")), TWO_PITS));
        // Two bears as well: a finding of another rule beside the trap.
        QByteArray bears = TWO_PITS;
        // Offset 2 lies in row 0, before any newline, so it is also column 2. The first bear stays
        // at (8, 0), and the tests expect one finding for each of the two.
        bears[2] = 'P';
        QVERIFY(write_file(_dir.filePath(QStringLiteral("bears")), bears));
        QVERIFY(write_file(_dir.filePath(QStringLiteral("warn")), "V" + TWO_PITS));
    }

    // Every rule of the table is found: a row whose check is missing, or
    // whose check finds nothing, offers --ignore and SARIF a rule that never
    // fires. A new rule's row fails here until it has a fixture.
    void every_rule_fires_data()
    {
        QTest::addColumn<QByteArray>("rule");
        // Rows come from the program's own table, so a new rule is tested without an edit here,
        // and the row's tag names the rule that failed.
        for (const ow::RuleDescriptor &row : ow::level_rules())
            QTest::newRow(row.name) << QByteArray(row.name);
    }

    void every_rule_fires()
    {
        QFETCH(QByteArray, rule);
        const std::optional<QByteArray> fixture = _rule_fixture(rule);
        QVERIFY2(fixture, "no fixture for the rule in _rule_fixture()");
        // One file per rule, named after it, so the rows of this test do not overwrite each
        // other's files or those of initTestCase().
        const QString file = _dir.filePath(QString::fromLatin1(rule) + QStringLiteral(".txt"));
        QVERIFY(write_file(file, *fixture));
        const ToolRun run = _run({QStringLiteral("check"), QStringLiteral("--json"), file});
        QStringList rules;
        // Output that is not JSON parses to an empty array, which leaves the list empty and fails
        // the comparison below.
        for (const QJsonValue &finding : QJsonDocument::fromJson(run.out).array())
            rules << finding[QStringLiteral("rule")].toString();
        // Comparing whole lists catches a missing finding, a finding of another rule and the same
        // rule reported twice.
        QCOMPARE(rules, QStringList{QString::fromLatin1(rule)});
        // The result can be dereferenced unchecked because the name was taken from the table
        // itself.
        const ow::Severity severity = ow::rule_severity(*ow::rule_named(QString::fromLatin1(rule)));
        // The status is 2 for a file that cannot be read, 1 when the one finding is an error, and
        // 0 when it is only a warning.
        QCOMPARE(run.status, rule == "unreadable" ? 2 : severity == ow::Severity::ERROR ? 1 : 0);
    }

    // The finishing rules' finding, as each format writes a finding.
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("out");

        // Messages count cells from 0 while the position in front counts from 1, so the candy at
        // (10, 3) is reported at 4:11. The pair makes one finding, placed at one candy and naming
        // the other in its text.
        QTest::newRow("lines") << QStringLiteral("lines")
                               << QByteArray(
                                      "pits:4:11: error: the candy at (10, 3) and the candy at (5, 3) cannot "
                                      "both be collected in one run: neither can be reached from the other "
                                      "[candy-trap]\n");
        // The same finding, with the rule's name moved from the brackets at the end into the
        // title.
        QTest::newRow("github") << QStringLiteral("github")
                                << QByteArray(
                                       "::error file=pits,line=4,col=11,title=candy-trap::the candy at (10, 3) "
                                       "and the candy at (5, 3) cannot both be collected in one run: neither "
                                       "can be reached from the other\n");
    }

    void formats()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, out);
        const ToolRun run = _run({QStringLiteral("check"), QStringLiteral("--format"), format, QStringLiteral("pits")});
        QCOMPARE(run.out, out);
        // The summary goes to standard error in both formats, which keeps standard output free for
        // whatever reads the report.
        QCOMPARE(run.err, QByteArray("1 file, 1 error, 0 warnings\n"));
        QCOMPARE(run.status, 1);
    }

    // These two formats are parsed instead of compared as text, so the order of keys and the
    // spacing may change without failing the test.
    void json_formats()
    {
        const ToolRun json = _run({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("pits")});
        const QJsonArray findings = QJsonDocument::fromJson(json.out).array();
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings[0][QStringLiteral("rule")].toString(), QStringLiteral("candy-trap"));
        // JSON gives the cell counted from 0, so 10 and 3 here stand for the 4:11 of the line
        // format. toInt() gives 0 for a missing field, which neither expected value would match.
        QCOMPARE(findings[0][QStringLiteral("x")].toInt(), 10);
        QCOMPARE(findings[0][QStringLiteral("y")].toInt(), 3);

        const ToolRun gitlab = _run(
            {QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("gitlab"), QStringLiteral("pits")});
        const QJsonArray entries = QJsonDocument::fromJson(gitlab.out).array();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0][QStringLiteral("check_name")].toString(), QStringLiteral("candy-trap"));
        // An error of the table is "major" in this format.
        QCOMPARE(entries[0][QStringLiteral("severity")].toString(), QStringLiteral("major"));
    }

    // Each rule in a report carries the table's words: what it asks, and
    // help for whoever meets a finding, none empty, old rules and new.
    void sarif_describes_every_rule()
    {
        // The three files together bring findings of four rules: "bears" has too many bears and
        // the trap, "warn" a skipped character and the same trap, and "missing" does not exist.
        const ToolRun run = _run({QStringLiteral("check"), QStringLiteral("--format"), QStringLiteral("sarif"),
                                  QStringLiteral("bears"), QStringLiteral("warn"), QStringLiteral("missing")});
        const QJsonArray rules = QJsonDocument::fromJson(run.out)
                                     .object()[QStringLiteral("runs")][0][QStringLiteral("tool")]
                                              [QStringLiteral("driver")][QStringLiteral("rules")]
                                     .toArray();
        QStringList ids;
        for (const QJsonValue &rule : rules) {
            const QString id = rule[QStringLiteral("id")].toString();
            ids << id;
            // An id the table does not know gives an empty optional, and the check after it stops
            // the test before that is dereferenced.
            const std::optional<ow::LevelRule> known = ow::rule_named(id);
            QVERIFY2(known, qPrintable(id));
            const ow::RuleDescriptor &row = ow::rule_descriptor(*known);
            QCOMPARE(rule[QStringLiteral("shortDescription")][QStringLiteral("text")].toString(),
                     QString::fromUtf8(row.description));
            QCOMPARE(rule[QStringLiteral("fullDescription")][QStringLiteral("text")].toString(),
                     QString::fromUtf8(row.help));
            QCOMPARE(rule[QStringLiteral("help")][QStringLiteral("text")].toString(), QString::fromUtf8(row.help));
        }
        // Only rules with a finding are listed, and each once, although candy-trap is found in two
        // of the files.
        QCOMPARE(ids,
                 (QStringList{QStringLiteral("bear"), QStringLiteral("candy-trap"), QStringLiteral("skipped-character"),
                              QStringLiteral("unreadable")}));
        // The loop above sees only the rules that were reported. This one goes through the whole
        // table, asking for a description of more than 10 bytes and a help text longer than the
        // description.
        for (const ow::RuleDescriptor &row : ow::level_rules()) {
            QVERIFY2(QByteArray(row.description).size() > 10, row.name);
            QVERIFY2(QByteArray(row.help).size() > QByteArray(row.description).size(), row.name);
        }
    }

    // Out of the report, the summary and the exit status; any number of
    // rules, in lists and in repeated options.
    void ignore_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("out");
        // Holds everything expected on standard error, so a row about an unreadable file has the
        // complaint here as well as the summary line.
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<int>("status");

        const QString ignore = QStringLiteral("--ignore");
        QTest::newRow("the trap ignored") << QStringList{ignore, QStringLiteral("candy-trap"), QStringLiteral("pits")}
                                          << QByteArray() << QByteArray("1 file, 0 errors, 0 warnings\n") << 0;
        // Also covers the spelling with '='. Ignoring the trap must not hide the two findings
        // about bears, so the status stays 1.
        QTest::newRow("the trap ignored, the bears not")
            << QStringList{QStringLiteral("--ignore=candy-trap"), QStringLiteral("bears")}
            << QByteArray(
                   "bears:1:3: error: bear at (2, 0) is one of 2 bears; there must be exactly one [bear]\n"
                   "bears:1:9: error: bear at (8, 0) is one of 2 bears; there must be exactly one [bear]\n")
            << QByteArray("1 file, 2 errors, 0 warnings\n") << 1;
        // Repeated options add up. If the last one replaced the first, the bears and both traps
        // would still be reported.
        QTest::newRow("a list and a repeat") << QStringList{ignore,
                                                            QStringLiteral("bear,candy-trap"),
                                                            ignore,
                                                            QStringLiteral("skipped-character"),
                                                            QStringLiteral("bears"),
                                                            QStringLiteral("warn")}
                                             << QByteArray() << QByteArray("2 files, 0 errors, 0 warnings\n") << 0;
        QTest::newRow("a warning ignored, the error not")
            << QStringList{ignore, QStringLiteral("skipped-character"), QStringLiteral("warn")}
            << QByteArray(
                   "warn:4:11: error: the candy at (10, 3) and the candy at (5, 3) cannot both be collected "
                   "in one run: neither can be reached from the other [candy-trap]\n")
            << QByteArray("1 file, 1 error, 0 warnings\n") << 1;
        // A file that cannot be read is trouble, whatever is left out.
        QTest::newRow("unreadable ignored")
            << QStringList{ignore, QStringLiteral("unreadable,candy-trap"), QStringLiteral("missing"),
                           QStringLiteral("pits")}
            << QByteArray()
            << "razirava-levels: check: missing: " + missing_file_reason() + "\n2 files, 0 errors, 0 warnings\n"
            << 2;
    }

    void ignore()
    {
        // The names must match the columns of ignore_data(), and the arguments there leave out the
        // "check" that is put in front below.
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, summary);
        QFETCH(int, status);
        const ToolRun run = _run(QStringList{QStringLiteral("check")} + arguments);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, summary);
        QCOMPARE(run.status, status);
    }

    void ignored_unreadable_file_is_named_data()
    {
        QTest::addColumn<QString>("format");
        // Every format gets its own row because the complaint on standard error must not depend on
        // how the report is written.
        for (const char *format : {"lines", "json", "github", "sarif", "gitlab"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }

    // What makes the exit status 2 is named in every format, on standard
    // error when the report leaves it out.
    void ignored_unreadable_file_is_named()
    {
        QFETCH(QString, format);
        // 2 MiB of spaces, twice the limit that the expected message names, so the file exists but
        // is refused for its size.
        QVERIFY(write_file(_dir.filePath(QStringLiteral("big")), QByteArray(2 * 1024 * 1024, ' ')));
        const ToolRun run = _run({QStringLiteral("check"), QStringLiteral("--quiet"), QStringLiteral("--format"),
                                  format, QStringLiteral("--ignore"), QStringLiteral("unreadable"),
                                  QStringLiteral("pits"), QStringLiteral("gone"), QStringLiteral("big")});
        // With --quiet there is no summary, so these two lines, in the order of the arguments,
        // must be all there is. Quiet does not silence the reason for status 2.
        QCOMPARE(run.err,
                 "razirava-levels: check: gone: " + missing_file_reason()
                     + "\nrazirava-levels: check: big: it is larger than 1 MiB, too large to be a level\n");
        QVERIFY2(!run.out.contains("gone") && !run.out.contains("big"), run.out);
        QCOMPARE(run.status, 2);
        // Only this test needs the large file, so it goes again after each row.
        QVERIFY(QFile::remove(_dir.filePath(QStringLiteral("big"))));
    }

    void ignore_usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("problem");

        const QString pits = QStringLiteral("pits");
        // The name must match in full: "trap" is only the end of candy-trap.
        QTest::newRow("unknown rule") << QStringList{QStringLiteral("--ignore"), QStringLiteral("trap"), pits}
                                      << QByteArray("unknown rule 'trap'");
        // Valid names before the wrong one do not hide it, and case counts, since "candy" would be
        // a rule.
        QTest::newRow("unknown in a list")
            << QStringList{QStringLiteral("--ignore"), QStringLiteral("bear"), QStringLiteral("--ignore"),
                           QStringLiteral("door,Candy"), pits}
            << QByteArray("unknown rule 'Candy'");
        // The comma at the end leaves an empty last name, which is refused and not skipped.
        QTest::newRow("empty in a list") << QStringList{QStringLiteral("--ignore"), QStringLiteral("bear,"), pits}
                                         << QByteArray("unknown rule ''");
        // Here the option comes last, so nothing is left to be its value.
        QTest::newRow("no rule") << QStringList{pits, QStringLiteral("--ignore")}
                                 << QByteArray("Missing value after '--ignore'.");
    }

    void ignore_usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, problem);
        const ToolRun run = _run(QStringList{QStringLiteral("check")} + arguments);
        QVERIFY2(run.err.startsWith("razirava-levels: " + problem), run.err.constData());
        // Only the complaint about an unknown rule lists the names to choose from. Two pieces of
        // that list are checked, its beginning and one from further on, so that adding a rule
        // elsewhere does not break the test.
        if (problem.startsWith("unknown"))
            QVERIFY2(run.err.contains(" (one of unreadable, conflict-marker, ")
                         && run.err.contains(", door-after-candy, "),
                     run.err.constData());
        QVERIFY2(run.err.contains("\nTry 'razirava-levels check --help' for more information.\n"), run.err.constData());
        // No report is written although most rows also name "pits", which has a finding: wrong
        // usage ends the run before any result appears.
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.status, 2);
    }

    // Each designer took away one of the two ladders: both sides can be
    // finished, their merge cannot, and the merge says why. A side that
    // could not be finished either is no conflict of the merge's.
    void merge_keeps_levels_finishable()
    {
        // A folder of its own keeps the merge's inputs and results away from the shared files.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString base = work.filePath(QStringLiteral("base"));
        const QString ours = work.filePath(QStringLiteral("ours"));
        const QString theirs = work.filePath(QStringLiteral("theirs"));
        const QString stuck = work.filePath(QStringLiteral("stuck"));
        QVERIFY(write_file(base, TWO_LADDERS));
        // Ours loses column 5 and theirs column 7. The two edits touch the same rows but different
        // cells, so the merge can take both, and "stuck" is what that gives.
        QVERIFY(write_file(ours, _without_ladder(TWO_LADDERS, 5)));
        QVERIFY(write_file(theirs, _without_ladder(TWO_LADDERS, 7)));
        QVERIFY(write_file(stuck, _without_ladder(_without_ladder(TWO_LADDERS, 5), 7)));
        // If either side failed the check by itself, the merge's refusal below would prove nothing
        // about merging.
        for (const QString &side : {ours, theirs}) {
            const ToolRun checked = run_levels_tool({QStringLiteral("check"), QStringLiteral("-q"), side});
            QVERIFY2(checked.status == 0, checked.out.constData());
        }

        const QString out = work.filePath(QStringLiteral("merged"));
        const ToolRun merged =
            run_levels_tool({QStringLiteral("merge"), base, ours, theirs, QStringLiteral("-o"), out}, work.path());
        QCOMPARE(merged.status, 1);
        QVERIFY2(merged.err.contains(":1:12: error: the door at (11, 0) cannot be reached after the candy at (4, 3), "
                                     "the last candy of every run that collects them all [door-after-candy]\n"),
                 merged.err.constData());
        // The merged level is written even though the status is 1, and it holds both removals.
        QCOMPARE(read_file(out), read_file(stuck));

        // With "stuck" as our side the result lacks both ladders again, but that side could not be
        // finished before the merge, so the status must be 0.
        const ToolRun excused = run_levels_tool(
            {QStringLiteral("merge"), base, stuck, theirs, QStringLiteral("-o"), work.filePath(QStringLiteral("m2"))},
            work.path());
        QVERIFY2(excused.status == 0, excused.err.constData());
    }

    // Every rule of the program has its entry in the manual's RULES.
    void manual_describes_every_rule()
    {
        // MAN_PAGE has to expand to a string literal, the path of the manual page to read.
        const QString manual = QString::fromUtf8(read_file(QStringLiteral(MAN_PAGE)));
        const qsizetype start = manual.indexOf(QStringLiteral("\n.SH RULES\n"));
        // Searching from start + 1 steps past the newline that opens the RULES heading, which
        // would otherwise match itself. RULES needs another section after it, or no end is found
        // and the next check fails.
        const qsizetype end = manual.indexOf(QStringLiteral("\n.SH "), start + 1);
        QVERIFY(start >= 0 && end > start);
        const QString rules = manual.mid(start, end - start);
        for (const ow::RuleDescriptor &row : ow::level_rules()) {
            // Named in bold in an entry's tag, with '-' escaped as roff wants.
            const QString name = QString::fromLatin1(row.name).replace(QLatin1Char('-'), QStringLiteral("\\-"));
            // The name is escaped a second time because its roff backslashes mean something in a
            // pattern too. A dot does not match a newline here, so the name and its "(error)" or
            // "(warning)" must stand on the same .BR line, right after .TP.
            const QRegularExpression tag(QStringLiteral("\n\\.TP\n\\.BR .*\\b") + QRegularExpression::escape(name)
                                         + QStringLiteral("\\b.*\\((error|warning)\\)"));
            const QRegularExpressionMatch match = tag.match(rules);
            QVERIFY2(match.hasMatch(), row.name);
            // The severity printed in the manual must agree with the table, so changing a rule
            // from error to warning means editing the manual as well.
            QCOMPARE(match.captured(1), QLatin1String(ow::severity_name(row.severity)));
        }
    }

    // The README's paragraph of rules names each rule of the program, the
    // warnings as warnings, and names no rule the program does not have.
    void readme_lists_every_rule()
    {
        const QString readme = QString::fromUtf8(read_file(QStringLiteral(README)));
        const qsizetype start = readme.indexOf(QStringLiteral("\nThe rules: "));
        // The paragraph ends at the first blank line, so a blank line put in the middle of the
        // rules would cut off the names after it.
        const qsizetype end = readme.indexOf(QStringLiteral("\n\n"), start + 1);
        QVERIFY(start >= 0 && end > start);
        // Folds line breaks into single spaces, so that "`name`, a warning" is found even where
        // the text wraps inside it.
        const QString rules = readme.mid(start, end - start).simplified();
        QStringList listed;
        // Matches lower-case words joined by single hyphens between backquotes: `candy-trap`
        // counts and `--ignore` does not. Any other plain word quoted this way in the paragraph
        // would be taken for a rule and fail the comparison.
        const QRegularExpression quoted(QStringLiteral("`([a-z]+(?:-[a-z]+)*)`"));
        for (QRegularExpressionMatchIterator it = quoted.globalMatch(rules); it.hasNext();)
            listed << it.next().captured(1);
        QStringList table;
        for (const ow::RuleDescriptor &row : ow::level_rules()) {
            const QString name = QString::fromLatin1(row.name);
            table << name;
            if (row.severity == ow::Severity::WARNING)
                QVERIFY2(rules.contains(QLatin1Char('`') + name + QStringLiteral("`, a warning")), row.name);
        }
        // Sorting leaves the README free to order its rules as it likes. Duplicates stay in the
        // list, so a rule quoted twice fails just as a missing one does.
        listed.sort();
        table.sort();
        QCOMPARE(listed, table);
    }
};

// Supplies a main() with a QCoreApplication and no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLevelsRules)
#include "test_levels_rules.moc"
