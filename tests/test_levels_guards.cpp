// razirava-levels, run as a process, where a user would notice a quiet
// fault: a picture drawn again over an old one keeps its permissions, the
// shape message claims that later cells move only where there are any, and
// file names that are not UTF-8 or hold characters outside the Basic
// Multilingual Plane open and are reported as given by check, diff and render.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString FLOOR(28, QLatin1Char('*'));
// A level with one finding about the whole file.
const QByteArray NO_BEAR = level_file_bytes({QStringLiteral("    G  D"), FLOOR});
const QByteArray NO_BEAR_LINE = ": error: the level has no bear; there must be exactly one [bear]\n";
// A clean level, and the same with one brick more at (7, 0).
const QByteArray CLEAN = level_file_bytes({QStringLiteral(" P  G  D"), FLOOR});
const QByteArray ONE_BRICK_MORE = level_file_bytes({QStringLiteral(" P  G  D*"), FLOOR});
const QByteArray ONE_BRICK_MORE_LINE = ":1:9: (8, 0) empty -> brick\n";

const QByteArray PNG_SIGNATURE = "\x89PNG\r\n\x1A\n";

// Names as the system holds them: bytes that are not UTF-8 (a name from a
// Latin-1 system) and characters outside the Basic Multilingual Plane.
// Lines print them byte for byte; JSON, whose strings are Unicode, has
// U+FFFD for each byte that is not part of valid UTF-8 and the character
// itself for the rest.
struct OddName {
    const char *tag;
    QByteArray name;
    QString json;
};
const OddName ODD_NAMES[] = {
    {"Latin-1 byte", "caf\xE9", QStringLiteral("caf\uFFFD")},
    {"emoji", "smile\xF0\x9F\x98\x80", QStringLiteral("smile\U0001F600")},
    {"Latin-1 byte before an emoji", "\xE9\xF0\x9F\x98\x80", QStringLiteral("\uFFFD\U0001F600")},
    {"emoji cut short", "smile\xF0\x9F\x98", QStringLiteral("smile\uFFFD\uFFFD\uFFFD")},
    {"Latin-1 byte before a euro sign", "\xE9\xE2\x82\xAC", QStringLiteral("\uFFFD\u20AC")},
    {"Latin-1 byte before a character of the last plane", "\xE9\xF4\x8F\xBF\xBD", QStringLiteral("\uFFFD\U0010FFFD")},
    // The three bytes UTF-8 would give a surrogate, which no character has.
    {"a surrogate's bytes", "\xED\xA0\x80", QStringLiteral("\uFFFD\uFFFD\uFFFD")},
};

#ifdef Q_OS_UNIX
struct stat _status(const QByteArray &name)
{
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0)
        info.st_ino = 0;
    return info;
}

// Runs the tool in `folder` with arguments given as bytes. QProcess passes
// only text, which cannot carry a name that is not UTF-8, so a shell spells
// each argument with printf's octal escapes and hands it over as it is.
ToolRun _run_with_bytes(const QList<QByteArray> &arguments, const QString &folder)
{
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray &argument : arguments) {
        QString escaped;
        for (const char ch : argument)
            escaped += QStringLiteral("\\0%1").arg(uint(uchar(ch)), 3, 8, QLatin1Char('0'));
        script += QStringLiteral(" \"$(printf '%b' '") + escaped + QStringLiteral("')\"");
    }
    return run_program(QStringLiteral("sh"), {QStringLiteral("-c"), script, LEVELS_TOOL_PATH}, folder);
}

bool _write_native(const QTemporaryDir &dir, const QByteArray &name, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    FILE *file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    return std::fclose(file) == 0 && written;
}

QByteArray _read_native(const QByteArray &path)
{
    QFile file;
    FILE *stream = std::fopen(path.constData(), "rb");
    if (!stream)
        return {};
    const QByteArray bytes = file.open(stream, QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    std::fclose(stream);
    return bytes;
}

// QTemporaryDir finds its files by names as text and cannot remove one
// that is not UTF-8; rm takes them as they are.
auto _removed_by_bytes(const QTemporaryDir &dir)
{
    const QString path = dir.path();
    return qScopeGuard([path] {
        run_program(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), path});
    });
}
#endif

// The level text with its lines changed by `change`: 19 lines of 28 cells
// before it.
QByteArray _reshaped(const std::function<void(QStringList &)> &change)
{
    QStringList lines = level_text({QStringLiteral(" P  G  D"), FLOOR}).split(QLatin1Char('\n'));
    lines.removeLast(); // after the last line end
    change(lines);
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

} // namespace

class TestLevelsGuards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A picture drawn again over one that is there keeps that picture's
    // permissions (a picture kept private stays private), whether it is
    // named, reached through a link, or in a folder; it is a new file all
    // the same, complete before it takes the old one's place. A new picture
    // gets what the umask leaves of 0666, as any new file does.
    void redrawn_picture_keeps_its_permissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("output"); // -o; the picture is pictures/07.png
        QTest::addColumn<bool>("linked");    // -o names a symbolic link to it

        QTest::newRow("0640 by name") << 0640 << QStringLiteral("pictures/07.png") << false;
        QTest::newRow("0600 by name") << 0600 << QStringLiteral("pictures/07.png") << false;
        QTest::newRow("0604 by name") << 0604 << QStringLiteral("pictures/07.png") << false;
        QTest::newRow("0640 in a folder") << 0640 << QStringLiteral("pictures/") << false;
        QTest::newRow("0600 in a folder") << 0600 << QStringLiteral("pictures") << false;
        QTest::newRow("0640 through a link") << 0640 << QStringLiteral("link.png") << true;
        // No picture there yet: what any new file gets.
        QTest::newRow("new by name") << -1 << QStringLiteral("pictures/07.png") << false;
        QTest::newRow("new in a folder") << -1 << QStringLiteral("pictures/") << false;
    }

    void redrawn_picture_keeps_its_permissions()
    {
#ifdef Q_OS_UNIX
        QFETCH(int, mode);
        QFETCH(QString, output);
        QFETCH(bool, linked);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(write_file(dir.filePath(QStringLiteral("07.txt")), CLEAN));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pictures")));
        const QString picture = dir.filePath(QStringLiteral("pictures/07.png"));
        const QByteArray name = QFile::encodeName(picture);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const mode_t expected = mode < 0 ? 0666 & ~mask : mode_t(mode);
        if (mode >= 0) {
            QVERIFY(write_file(picture, "an old picture"));
            QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
        }
        if (linked)
            QVERIFY(::symlink("pictures/07.png", QFile::encodeName(dir.filePath(output)).constData()) == 0);
        const ino_t before = _status(name).st_ino;

        const ToolRun run = run_levels_tool(
            {QStringLiteral("render"), QStringLiteral("07.txt"), QStringLiteral("-o"), output}, dir.path());
        QVERIFY2(run.status == 0, run.err.constData());
        QVERIFY(read_file(picture).startsWith(PNG_SIGNATURE));
        const struct stat after = _status(name);
        QCOMPARE(after.st_mode & 07777, expected);
        QVERIFY2(after.st_ino != before, "written in place, not replaced");
        if (linked)
            QVERIFY(QFileInfo(dir.filePath(output)).isSymLink());
#else
        QSKIP("permission bits are a Unix matter");
#endif
    }

    // The first line that is not 28 cells long, at its end or at its first
    // cell too many, and whether the cells after it move: a short last line
    // has none after it, nor has a short line that only empty lines follow.
    void shape_message_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("report"); // check --quiet on level.txt

        QTest::newRow("short middle line")
            << _reshaped([](QStringList &lines) { lines[6].chop(1); })
            << QByteArray(
                   "level.txt:7:28: error: line 7 holds 27 cells, not 28; every cell after it lands one place "
                   "early [shape]\n");
        QTest::newRow("middle line three short")
            << _reshaped([](QStringList &lines) { lines[6].chop(3); })
            << QByteArray(
                   "level.txt:7:26: error: line 7 holds 25 cells, not 28; every cell after it lands 3 places "
                   "early [shape]\n");
        QTest::newRow("short last line") << _reshaped([](QStringList &lines) {
            lines[18].chop(1);
        }) << QByteArray("level.txt:19:28: error: line 19 holds 27 cells, not 28 [shape]\n");
        QTest::newRow("last line three short")
            << _reshaped([](QStringList &lines) { lines[18].chop(3); })
            << QByteArray("level.txt:19:26: error: line 19 holds 25 cells, not 28 [shape]\n");
        QTest::newRow("short last line without a line end")
            << _reshaped([](QStringList &lines) { lines[18].chop(1); }).chopped(1)
            << QByteArray("level.txt:19:28: error: line 19 holds 27 cells, not 28 [shape]\n");
        QTest::newRow("short line, only an empty line after it") << _reshaped([](QStringList &lines) {
            lines[17].chop(1);
            lines[18].clear();
        }) << QByteArray("level.txt:18:28: error: line 18 holds 27 cells, not 28 [shape]\n");
        QTest::newRow("short last line, a cell after it")
            << _reshaped([](QStringList &lines) {
                   lines[18].chop(1);
                   lines << QStringLiteral("*");
               })
            << QByteArray(
                   "level.txt:19:28: error: line 19 holds 27 cells, not 28; every cell after it lands one place "
                   "early [shape]\n");
        // A file cut short (a copy that stopped, a paste of the top half).
        QTest::newRow("the text ends early")
            << _reshaped([](QStringList &lines) { lines = lines.mid(0, 12); })
            << QByteArray("level.txt: error: the text ends after line 12; a level has 19 lines of 28 cells [shape]\n");
        QTest::newRow("the file is empty")
            << QByteArray()
            << QByteArray(
                   "level.txt: error: the file is empty; a level has 19 lines of 28 cells [shape]\n"
                   "level.txt: error: the level has no bear; there must be exactly one [bear]\n"
                   "level.txt: error: the level has no door; there must be exactly one [door]\n"
                   "level.txt: error: the level has no candy; there must be at least one [candy]\n");
        QTest::newRow("long middle line")
            << _reshaped([](QStringList &lines) { lines[6] += QLatin1Char(' '); })
            << QByteArray(
                   "level.txt:7:29: error: line 7 holds 29 cells, not 28; every cell after it lands one place "
                   "late [shape]\n"
                   "level.txt:19:28: warning: text after the last cell (27, 18) is ignored [trailing-text]\n");
    }

    void shape_message()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, report);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(write_file(dir.filePath(QStringLiteral("level.txt")), text));
        const ToolRun run = run_levels_tool(
            {QStringLiteral("check"), QStringLiteral("--quiet"), QStringLiteral("level.txt")}, dir.path());
        QCOMPARE(run.out, report);
        QCOMPARE(run.status, 1);
    }

    // check and diff name NAME.txt in their lines and their JSON, and a
    // NAME.missing that leads nowhere in their complaint.
    void names_as_given_in_reports_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("json");
        for (const QString &command : {QStringLiteral("check"), QStringLiteral("diff")})
            for (const OddName &odd : ODD_NAMES)
                QTest::addRow("%s, %s", qPrintable(command), odd.tag) << command << odd.name << odd.json;
    }

    void names_as_given_in_reports()
    {
#ifdef Q_OS_UNIX
        QFETCH(QString, command);
        QFETCH(QByteArray, name);
        QFETCH(QString, json);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto remove = _removed_by_bytes(dir);
        const QByteArray file = name + ".txt";
        const bool diff = command == QStringLiteral("diff");
        QVERIFY(_write_native(dir, file, diff ? ONE_BRICK_MORE : NO_BEAR));
        QVERIFY(!diff || _write_native(dir, name + ".old", CLEAN));
        // check --quiet FILE, diff FILE.old FILE; --json before the names
        const auto run = [&](bool json_report, const QByteArray &named) {
            QList<QByteArray> arguments = {command.toUtf8()};
            if (json_report)
                arguments << "--json";
            arguments << (diff ? QByteArray("--") : QByteArray("--quiet"));
            if (diff)
                arguments << name + ".old";
            return _run_with_bytes(arguments << named, dir.path());
        };

        const ToolRun lines = run(false, file);
        QCOMPARE(lines.out, file + (diff ? ONE_BRICK_MORE_LINE : NO_BEAR_LINE));
        QCOMPARE(lines.status, 1);
        const ToolRun report = run(true, file);
        const QJsonArray entries = QJsonDocument::fromJson(report.out).array();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first()[QStringLiteral("file")].toString(), json + QStringLiteral(".txt"));
        const ToolRun missing = run(false, name + ".missing");
        const QByteArray complaint = diff ? missing.err : missing.out;
        QVERIFY2(complaint.contains(name + ".missing: "), complaint.constData());
        QCOMPARE(missing.status, 2);
#else
        QSKIP("Windows names are UTF-16 text, never bytes");
#endif
    }

    void names_as_given_by_render_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const OddName &odd : ODD_NAMES)
            QTest::newRow(odd.tag) << odd.name;
    }

    // The picture goes where the name says, byte for byte: a named picture,
    // a folder to be made, a folder that is there (named without the slash
    // that says it is one), and the picture's own name in a folder.
    void names_as_given_by_render()
    {
#ifdef Q_OS_UNIX
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto remove = _removed_by_bytes(dir);
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        QVERIFY(_write_native(dir, name + ".txt", CLEAN));
        QVERIFY(::mkdir((folder + name + " there").constData(), 0755) == 0);

        const QList<QPair<QByteArray, QByteArray>> outputs = {
            {name + ".png", name + ".png"},
            {name + " made/", name + " made/" + name + ".png"},
            {name + " there", name + " there/" + name + ".png"},
        };
        for (const auto &[output, picture] : outputs) {
            const ToolRun run = _run_with_bytes({"render", name + ".txt", "-o", output}, dir.path());
            QVERIFY2(run.status == 0, (output + ": " + run.err).constData());
            QVERIFY2(_read_native(folder + picture).startsWith(PNG_SIGNATURE),
                     (picture + " was not written").constData());
        }
        const ToolRun missing = _run_with_bytes({"render", name + ".missing", "-o", name + ".png"}, dir.path());
        QCOMPARE(missing.status, 2);
        QVERIFY2(missing.err.contains(' ' + name + ".missing: "), missing.err.constData());
#else
        QSKIP("Windows names are UTF-16 text, never bytes");
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelsGuards)
#include "test_levels_guards.moc"
