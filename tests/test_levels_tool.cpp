// razirava-levels as a shell or CI runs it: a real process, its exit status,
// its report on standard output in both forms, the summary and usage on
// standard error, and file names no report may mangle.

#include "level_file.h"

#include "file_helpers.h"
#include "levels_tool.h"
#include "level_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Runs the tool on small level files and compares what it prints and returns with expected bytes.
// The constants below pair file contents with the finding lines they must produce, and
// initTestCase writes the contents into one folder that the tests then use as working directory.
// Tests with a _data function get their arguments and expected results row by row; the others
// build their own. Most runs go through run_levels_tool, but where a stream must be redirected or
// a name is not UTF-8, a shell starts the tool from this path.
const QString TOOL = LEVELS_TOOL_PATH;

// The bear 'P' stands at index 1 of the first row, so the cell is (1, 0). The tests count on this
// content giving no findings at all.
const QByteArray CLEAN = level_file_bytes({QStringLiteral(" P  G  D"), QString(28, QLatin1Char('*'))});
const QByteArray WARN = "V" + CLEAN;
const QByteArray NO_BEAR = level_file_bytes({QStringLiteral("    G  D"), QString(28, QLatin1Char('*'))});
// Bears at index 1 and 9 of the first row: cells (1, 0) and (9, 0), reported as columns 2 and 10,
// since columns count from 1 and cells from 0.
const QByteArray TWO_BEARS = level_file_bytes({QStringLiteral(" P  G  D P"), QString(28, QLatin1Char('*'))});

// Finding lines start at the colon after the file name, so a test puts the name in front as it was
// passed to the tool.
const QByteArray WARN_LINE =
    ":1:1: warning: 'V' (U+0056) is not a level character; it is skipped and fills no cell [skipped-character]\n";
// A missing bear has no place in the file, so no line and column stand between the name and the
// severity.
const QByteArray NO_BEAR_LINE = ": error: the level has no bear; there must be exactly one [bear]\n";

// Takes the reason from the same reader for the same path rather than spelling out a system
// message here. The path must be the full one, as this process does not run in the test folder;
// the name is what the tool was given and prints.
QByteArray _unreadable_line(const QString &name, const QString &path)
{
    QString error;
    ow::read_level_file(path, &error);
    return name.toUtf8() + ": error: " + error.toUtf8() + " [unreadable]\n";
}

// Stops right after the program's name in the usage line, so a row can append how the usage must
// go on, as "check [--format" does below.
QByteArray _usage_start(const QByteArray &problem)
{
    return "razirava-levels: " + problem + "\nUsage: razirava-levels ";
}

} // namespace

// Qt Test runs initTestCase first, then each other slot, once for every row of its _data function
// if it has one. The tests only read the shared folder; those that need files of other names make
// a folder of their own.
class TestLevelsTool : public QObject
{
    Q_OBJECT
private:
    // The names "missing" and "--quiet" must not exist in here: rows below rely on them being
    // unreadable.
    QTemporaryDir _dir;

private Q_SLOTS:
    // If a check in here fails, Qt Test runs none of the tests, so they need not ask whether their
    // files are there.
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(write_file(_dir.filePath(QStringLiteral("clean")), CLEAN));
        QVERIFY(write_file(_dir.filePath(QStringLiteral("warn")), WARN));
        QVERIFY(write_file(_dir.filePath(QStringLiteral("nobear")), NO_BEAR));
        QVERIFY(write_file(_dir.filePath(QStringLiteral("twobears")), TWO_BEARS));
        // A path that exists but is no file to read, the other way besides a missing one to be
        // unreadable.
        QVERIFY(QDir(_dir.path()).mkdir(QStringLiteral("folder")));
    }

    // The exit status follows the worst outcome: 0 without errors, even with warnings, 1 for an
    // error in a level, 2 when a file could not be read. Column names and types must match the
    // QFETCH lines in reports().
    void reports_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QString check = QStringLiteral("check");
        QTest::newRow("clean") << QStringList{check, QStringLiteral("clean")} << 0 << QByteArray()
                               << QByteArray("1 file, 0 errors, 0 warnings\n");
        QTest::newRow("warnings only") << QStringList{check, QStringLiteral("warn")} << 0 << "warn" + WARN_LINE
                                       << QByteArray("1 file, 0 errors, 1 warning\n");
        QTest::newRow("an error") << QStringList{check, QStringLiteral("nobear"), QStringLiteral("clean")} << 1
                                  << "nobear" + NO_BEAR_LINE << QByteArray("2 files, 1 error, 0 warnings\n");
        // Findings come in the order of the files on the command line, and within a file by place:
        // both bears of the first file before the warning of the second.
        QTest::newRow("by file, then place")
            << QStringList{check, QStringLiteral("twobears"), QStringLiteral("warn")} << 1
            << QByteArray(
                   "twobears:1:2: error: bear at (1, 0) is one of 2 bears; there must be exactly one [bear]\n"
                   "twobears:1:10: error: bear at (9, 0) is one of 2 bears; there must be exactly one [bear]\n"
                   "warn")
                + WARN_LINE
            << QByteArray("2 files, 2 errors, 1 warning\n");
        // The unreadable file comes first, yet the finding of the next one must still appear. Each
        // unreadable file counts as one error, so two of them and the missing bear make 3, and
        // status 2 wins over the 1 for the bear.
        QTest::newRow("unreadable files; the others are still checked")
            << QStringList{check, QStringLiteral("missing"), QStringLiteral("nobear"), QStringLiteral("folder")} << 2
            << _unreadable_line(QStringLiteral("missing"), _dir.filePath(QStringLiteral("missing"))) + "nobear"
                + NO_BEAR_LINE + _unreadable_line(QStringLiteral("folder"), _dir.filePath(QStringLiteral("folder")))
            << QByteArray("3 files, 3 errors, 0 warnings\n");
        // Quiet drops the summary on standard error only; the finding and the status stay.
        QTest::newRow("quiet") << QStringList{check, QStringLiteral("--quiet"), QStringLiteral("nobear")} << 1
                               << "nobear" + NO_BEAR_LINE << QByteArray();
        QTest::newRow("quiet, short") << QStringList{check, QStringLiteral("-q"), QStringLiteral("clean")} << 0
                                      << QByteArray() << QByteArray();
        // After "--" the word is a file name. The summary that is still printed shows that it was
        // not also taken as the option.
        QTest::newRow("a file named like an option, after --")
            << QStringList{check, QStringLiteral("--"), QStringLiteral("--quiet")} << 2
            << _unreadable_line(QStringLiteral("--quiet"), _dir.filePath(QStringLiteral("--quiet")))
            << QByteArray("1 file, 1 error, 0 warnings\n");
    }

    void reports()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // Run inside the folder, so the relative names in the arguments are what the report
        // prints.
        const ToolRun run = run_levels_tool(arguments, _dir.path());
        // QCOMPARE leaves the test at the first difference, so the output is compared before the
        // status: it tells more about what went wrong.
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // The start of standard output, or of standard error when nothing is
        // to go to standard output; the other stream stays empty.
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QString check = QStringLiteral("check");
        // The general help goes on with "or:" and further commands after the first usage line,
        // while the help of check, two rows down, goes on with its description.
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                              << QByteArray(
                                     "Usage: razirava-levels check [--format FORMAT | --json] [--quiet] "
                                     "[--ignore RULE,...] FILE...\n   or: ")
                              << QByteArray();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << QByteArray("Usage: razirava-levels check")
                            << QByteArray();
        QTest::newRow("check's help") << QStringList{check, QStringLiteral("--help")} << 0
                                      << QByteArray(
                                             "Usage: razirava-levels check [--format FORMAT | --json] "
                                             "[--quiet] [--ignore RULE,...] FILE...\nReads")
                                      << QByteArray();
        // The version macro is a string literal, joined to its neighbours when this is compiled.
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QByteArray("razirava-levels " RAZIRAVA_VERSION "\n") << QByteArray();
        QTest::newRow("nothing") << QStringList{} << 2 << QByteArray() << _usage_start("no command given");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("lint"), QStringLiteral("clean")} << 2
                                         << QByteArray() << _usage_start("unknown command 'lint'");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--lint")} << 2 << QByteArray()
                                        << _usage_start("Unknown option 'lint'.");
        // An option alone does not make up for the missing file.
        QTest::newRow("check without files") << QStringList{check, QStringLiteral("--json")} << 2 << QByteArray()
                                             << _usage_start("no FILE to check") + "check [--format";
        QTest::newRow("check's unknown option")
            << QStringList{check, QStringLiteral("--jsn"), QStringLiteral("clean")} << 2 << QByteArray()
            << _usage_start("Unknown option 'jsn'.") + "check [--format";
    }

    // Compares only how the texts start, so the wording further down can change without touching
    // these rows.
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const ToolRun run = run_levels_tool(arguments, _dir.path());
        QVERIFY2(run.out.startsWith(out) && (out.isEmpty() || run.out.endsWith('\n')), run.out.constData());
        // Every text starts with an empty one, so the prefix alone would accept anything where
        // nothing is expected; comparing the two isEmpty() results is what demands a silent
        // standard error there.
        QVERIFY2(run.err.startsWith(err) && run.err.isEmpty() == err.isEmpty(), run.err.constData());
        QCOMPARE(run.status, status);
    }

    // The findings of four files as JSON, compared by value after parsing; json_keeps_its_layout
    // checks the bytes.
    void json_report()
    {
        const ToolRun run =
            run_levels_tool({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("twobears"),
                             QStringLiteral("clean"), QStringLiteral("warn"), QStringLiteral("missing")},
                            _dir.path());
        QCOMPARE(run.status, 2);
        // The summary goes to standard error with JSON too, so standard output holds nothing but
        // the document. The errors are the two bears and the missing file.
        QCOMPARE(run.err, QByteArray("4 files, 3 errors, 1 warning\n"));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
        QVERIFY2(document.isArray(), qPrintable(error.errorString()));
        // Builds one expected finding with all eight keys. A place that does not apply is null,
        // not left out: an object lacking the key would not compare equal.
        const auto object = [](const char *file, QJsonValue line, QJsonValue column, QJsonValue x, QJsonValue y,
                               const char *severity, const char *rule, const QString &message) {
            return QJsonObject{{QStringLiteral("file"), QLatin1String(file)},
                               {QStringLiteral("line"), line},
                               {QStringLiteral("column"), column},
                               {QStringLiteral("x"), x},
                               {QStringLiteral("y"), y},
                               {QStringLiteral("severity"), QLatin1String(severity)},
                               {QStringLiteral("rule"), QLatin1String(rule)},
                               {QStringLiteral("message"), message}};
        };
        const QJsonValue null(QJsonValue::Null);
        QString missing;
        // The reason is taken from the reader, as in _unreadable_line.
        ow::read_level_file(_dir.filePath(QStringLiteral("missing")), &missing);
        // Arrays compare in order, so this also fixes the order of the files. The skipped 'V' has
        // a line and column but null x and y because it fills no cell; the missing file has no
        // place of either kind.
        const QJsonArray expected{
            object("twobears", 1, 2, 1, 0, "error", "bear",
                   QStringLiteral("bear at (1, 0) is one of 2 bears; there must be exactly one")),
            object("twobears", 1, 10, 9, 0, "error", "bear",
                   QStringLiteral("bear at (9, 0) is one of 2 bears; there must be exactly one")),
            object("warn", 1, 1, null, null, "warning", "skipped-character",
                   QStringLiteral("'V' (U+0056) is not a level character; it is skipped and fills no cell")),
            object("missing", null, null, null, null, "error", "unreadable", missing),
        };
        QCOMPARE(document.array(), expected);
    }

    // No findings must still give a document, an empty array, for a script to parse. The isArray()
    // check has to come first, since array() is empty for output that did not parse as well.
    void json_without_findings()
    {
        const ToolRun run =
            run_levels_tool({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("clean")}, _dir.path());
        QCOMPARE(run.status, 0);
        const QJsonDocument document = QJsonDocument::fromJson(run.out);
        QVERIFY(document.isArray());
        QVERIFY(document.array().isEmpty());
    }

    // The report is written as it goes, yet it must stay the document
    // Qt's own writer makes of it, byte for byte: scripts and diffs of saved
    // reports rely on the layout. Characters that need escaping reach the
    // messages through the characters they quote, and the names as given.
    void json_keeps_its_layout()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Characters that are not level characters, so that messages quote them: some that JSON
        // must escape, such as the quote, backslash and control characters, and others of two,
        // three and four UTF-8 bytes.
        const QByteArray odd = "\"\\\t\x01\x1F\x7F\xC2\x85\xE2\x80\xA8\xF0\x9F\x90\xBB/\n" + CLEAN;
        QVERIFY(write_file(dir.filePath(QStringLiteral("odd")), odd));
        // The byte 0xE9 without continuation bytes after it is not valid UTF-8.
        QVERIFY(write_file(dir.filePath(QStringLiteral("not utf-8")), "\xE9" + CLEAN));
        QStringList names{QStringLiteral("odd"), QStringLiteral("not utf-8"), QStringLiteral("missing")};
#ifdef Q_OS_UNIX
        // U+0080, just past ASCII, is written as it is, as Qt writes it.
        const QString control = QStringLiteral("tab\tquote\"back\\slash\u001B\u0080");
        // The content has two errors so that the odd name really reaches the report; a level
        // without findings would leave it out.
        QVERIFY(write_file(dir.filePath(control), TWO_BEARS));
        names << control;
#endif
        const ToolRun run =
            run_levels_tool(QStringList{QStringLiteral("check"), QStringLiteral("--json")} + names, dir.path());
        QCOMPARE(run.status, 2);
        const QJsonDocument document = QJsonDocument::fromJson(run.out);
        // Output that does not parse gives an empty array, so this count keeps the comparison
        // below from passing with nothing on both sides.
        QVERIFY(document.array().size() > 8);
        // Parsing drops the layout and Qt writes it anew, so equal bytes mean the same
        // indentation, key order and escapes as Qt's.
        QCOMPARE(run.out, document.toJson(QJsonDocument::Indented));

        // An empty array is a layout of its own, with no element to indent.
        const ToolRun empty =
            run_levels_tool({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("clean")}, _dir.path());
        QCOMPARE(empty.out, QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented));
    }

    // Output that cannot be written is an error with the reason, never a
    // success, whatever was to be written.
    void unwritable_output_data()
    {
        // The redirection is shell text, put at the end of the command line that runs the tool.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("redirection");
        QTest::addColumn<QByteArray>("err");

        // Each write to /dev/full fails as if the disk were full, and this is the system's text
        // for that error.
        const QByteArray full = "No space left on device\n";
        const QString check = QStringLiteral("check");
        const QString help = QStringLiteral("--help");
        QTest::newRow("help") << QStringList{help} << QStringLiteral(">/dev/full")
                              << "razirava-levels: the help could not be written: " + full;
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << QStringLiteral(">/dev/full")
                                 << "razirava-levels: the version could not be written: " + full;
        // Here standard output is closed rather than full, so the reason is another one.
        QTest::newRow("version, standard output closed")
            << QStringList{QStringLiteral("--version")} << QStringLiteral(">&-")
            << QByteArray("razirava-levels: the version could not be written: Bad file descriptor\n");
        QTest::newRow("check's help") << QStringList{check, help} << QStringLiteral(">/dev/full")
                                      << "razirava-levels: check: the help could not be written: " + full;
        QTest::newRow("render's help") << QStringList{QStringLiteral("render"), help} << QStringLiteral(">/dev/full")
                                       << "razirava-levels: render: the help could not be written: " + full;
        // The summary has its own stream and still follows the message.
        QTest::newRow("check's report") << QStringList{check, QStringLiteral("nobear")} << QStringLiteral(">/dev/full")
                                        << "razirava-levels: check: the report could not be written: " + full
                + "1 file, 1 error, 0 warnings\n";
        // Without findings the JSON report is still an empty array, so there is something to write
        // that can fail. Quiet leaves only the message on standard error.
        QTest::newRow("check's empty JSON report")
            << QStringList{check, QStringLiteral("-q"), QStringLiteral("--json"), QStringLiteral("clean")}
            << QStringLiteral(">/dev/full") << "razirava-levels: check: the report could not be written: " + full;
    }

    void unwritable_output()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs /dev/full and a shell to redirect to it");
#else
        QFETCH(QStringList, arguments);
        QFETCH(QString, redirection);
        QFETCH(QByteArray, err);
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("this system has no /dev/full");
        // The shell takes the first argument after the script as $0, here the tool, and the rest
        // as "$@", so arguments arrive unsplit. For the version row it runs: exec "$0" "$@"
        // >/dev/full, with --version as the one argument. With exec the tool replaces the shell,
        // so the exit status is its own.
        const QString shell = QStringLiteral("exec \"$0\" \"$@\" ") + redirection;
        const ToolRun run =
            run_program(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), shell, TOOL} + arguments, _dir.path());
        QCOMPARE(run.err, err);
        // Status 2 replaces what the levels alone would give, 1 for the missing bear and 0 for the
        // clean file.
        QCOMPARE(run.status, 2);
#endif
    }

    // Each name in three forms: its bytes on disk, how a finding line prints it, and the string a
    // JSON parser gets back.
    void odd_file_names_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<QString>("json");

        QTest::newRow("spaces and accents") << QByteArray("a l\xC3\xA9vel.txt") << QByteArray("a l\xC3\xA9vel.txt")
                                            << QStringLiteral("a l\u00E9vel.txt");
        // Taken as a file only because "--" stands before it in every run below.
        QTest::newRow("leading dash") << QByteArray("-level") << QByteArray("-level") << QStringLiteral("-level");
#ifdef Q_OS_UNIX
        // Names Windows does not allow.
        QTest::newRow("quotes and backslash")
            << QByteArray("say \"hi\\\".txt") << QByteArray("say \"hi\\\".txt") << QStringLiteral("say \"hi\\\".txt");
        // Printed raw, the newline would break one finding into two lines, so the line form writes
        // it as a backslash and n. JSON has escapes of its own, and parsing gives the real
        // characters back.
        QTest::newRow("newline and tab") << QByteArray("two\nlines\t.txt") << QByteArray("two\\nlines\\t.txt")
                                         << QStringLiteral("two\nlines\t.txt");
        // The escape byte is printed as octal digits, so a terminal shows the name instead of
        // turning red.
        QTest::newRow("terminal escape") << QByteArray("\x1B[31mred") << QByteArray("\\033[31mred")
                                         << QStringLiteral("\u001B[31mred");
        // The line form passes the byte through unchanged, but JSON is Unicode text, so there the
        // replacement character stands for it.
        QTest::newRow("not UTF-8") << QByteArray("caf\xE9.txt") << QByteArray("caf\xE9.txt")
                                   << QStringLiteral("caf\uFFFD.txt");
#endif
    }

    void odd_file_names()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, printed);
        QFETCH(QString, json);
        // A new folder for each row, so that it holds nothing but the one file.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ToolRun lines;
        ToolRun report;
#ifdef Q_OS_UNIX
        // Qt can neither make nor pass a name that is not UTF-8: the file is
        // made by its bytes, the shell hands it over, and it is removed by
        // hand (QTemporaryDir could not find it).
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        // Kept for later rather than verified here, because a failing QVERIFY returns at once and
        // would leave the file open.
        const bool written = ::write(fd, NO_BEAR.constData(), NO_BEAR.size()) == NO_BEAR.size();
        ::close(fd);
        // Set up before the check of the write, so the file goes even if that fails. Declared
        // after the folder, it runs before the folder's own removal, which needs the file gone.
        const auto remove = qScopeGuard([&] { ::unlink(path.constData()); });
        QVERIFY(written);
        // The shell expands the star to the name's exact bytes, and as the folder holds one file,
        // the tool gets one argument. The "--" comes after "$@", so --json in the second run is
        // still read as an option.
        const QString shell = QStringLiteral("exec \"$0\" \"$@\" -- *");
        lines =
            run_program(QStringLiteral("sh"), {QStringLiteral("-c"), shell, TOOL, QStringLiteral("check")}, dir.path());
        report = run_program(QStringLiteral("sh"),
                             {QStringLiteral("-c"), shell, TOOL, QStringLiteral("check"), QStringLiteral("--json")},
                             dir.path());
#else
        const QString file = QString::fromUtf8(name);
        QVERIFY(write_file(dir.filePath(file), NO_BEAR));
        lines = run_levels_tool({QStringLiteral("check"), QStringLiteral("--"), file}, dir.path());
        report = run_levels_tool({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--"), file},
                                 dir.path());
#endif
        QCOMPARE(lines.out, printed + NO_BEAR_LINE);
        QCOMPARE(lines.status, 1);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(report.out, &error);
        QVERIFY2(document.isArray(), qPrintable(error.errorString()));
        // The level lacks a bear and nothing else, so one finding carries the name.
        QCOMPARE(document.array().size(), 1);
        QCOMPARE(document.array().first()[QStringLiteral("file")].toString(), json);
        QCOMPARE(report.status, 1);
    }
};

// Needs no display, as it creates no GUI application. The include after it is required because the
// class with Q_OBJECT is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestLevelsTool)
#include "test_levels_tool.moc"
