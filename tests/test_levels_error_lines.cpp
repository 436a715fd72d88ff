// Every error razirava-levels reports after its usage checks is one line
// that names the program and the command, "razirava-levels: COMMAND: ...",
// so that a script running several commands (or git running the merge
// driver and textconv) can tell which one said it. Each command is run into
// a failure of its own; the help of every command the program lists is
// written into a full disk, so that a command added later is held to it too.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>

namespace {

// What the child's standard output is, or where a command is run.
const QString FULL_DISK = QStringLiteral("/dev/full");
const QString NO_REPOSITORY = QStringLiteral("no repository");

// Each line of `err`, which is not empty, starts with `prefix`.
bool _every_line_starts(const QByteArray &err, const QByteArray &prefix)
{
    if (!err.endsWith('\n'))
        return false;
    const QList<QByteArray> lines = err.chopped(1).split('\n');
    return std::all_of(lines.begin(), lines.end(), [&](const QByteArray &line) { return line.startsWith(prefix); });
}

// The commands the program's help lists.
QStringList _listed_commands()
{
    const ToolRun run = run_levels_tool({QStringLiteral("--help")});
    const QString help = QString::fromUtf8(run.out);
    const qsizetype list = help.indexOf(QStringLiteral("\nCommands:\n"));
    if (list < 0)
        return {};
    QStringList commands;
    const QStringList lines = help.mid(list + 11).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QStringLiteral("  ")))
            break;
        commands << line.trimmed().section(QLatin1Char(' '), 0, 0);
    }
    return commands;
}

} // namespace

class TestLevelsErrorLines : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        const QByteArray level = level_file_bytes({QStringLiteral("P    G    D"), QStringLiteral("############")});
        QVERIFY(write_file(_dir.filePath(QStringLiteral("level.txt")), level));
        QVERIFY(write_file(_dir.filePath(QStringLiteral("conflicted.txt")),
                           "<<<<<<< HEAD\n" + level.left(29) + "=======\n" + level.left(29) + ">>>>>>> theirs\n"
                               + level.mid(29)));
        QVERIFY(write_file(_dir.filePath(QStringLiteral("other.txt")), with_cells(level, {{5, 8, '|'}})));
    }

    void names_the_command_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("setting");   // FULL_DISK, NO_REPOSITORY or nothing
        QTest::addColumn<QByteArray>("reason"); // what the first line says after the prefix, at least

        const QString level = QStringLiteral("level.txt");
        const QString missing = QStringLiteral("missing.txt");
        const QString out = QStringLiteral("-o");
        QTest::newRow("check, a report into a full disk")
            << QStringList{QStringLiteral("check"), QStringLiteral("-q"), QStringLiteral("conflicted.txt")} << FULL_DISK
            << QByteArray("the report could not be written: ");
        QTest::newRow("render, an unreadable level")
            << QStringList{QStringLiteral("render"), missing, out, QStringLiteral("out.png")} << QString()
            << QByteArray("missing.txt: ");
        QTest::newRow("render, an unreadable OLD")
            << QStringList{QStringLiteral("render"), QStringLiteral("--diff"), missing, level, out,
                           QStringLiteral("out.png")}
            << QString() << QByteArray("missing.txt: ");
        QTest::newRow("render, a picture over its level")
            << QStringList{QStringLiteral("render"), level, out, level} << QString() << QByteArray();
        QTest::newRow("route, an unreadable level")
            << QStringList{QStringLiteral("route"), missing} << QString() << QByteArray("missing.txt: ");
        QTest::newRow("route, into a full disk") << QStringList{QStringLiteral("route"), level} << FULL_DISK
                                                 << QByteArray("the route could not be written: ");
        QTest::newRow("diff, an unreadable level")
            << QStringList{QStringLiteral("diff"), level, missing} << QString() << QByteArray("missing.txt: ");
        QTest::newRow("diff, a conflicted level")
            << QStringList{QStringLiteral("diff"), QStringLiteral("conflicted.txt"), level} << QString()
            << QByteArray("conflicted.txt:1: git left a merge conflict in it; finish the merge first");
        QTest::newRow("diff, a report into a full disk")
            << QStringList{QStringLiteral("diff"), level, QStringLiteral("other.txt")} << FULL_DISK
            << QByteArray("the report could not be written: ");
        QTest::newRow("diff --json, into a full disk")
            << QStringList{QStringLiteral("diff"), QStringLiteral("--json"), level, QStringLiteral("other.txt")}
            << FULL_DISK << QByteArray("the report could not be written: ");
        QTest::newRow("diff --textconv, an unreadable file")
            << QStringList{QStringLiteral("diff"), QStringLiteral("--textconv"), missing} << QString()
            << QByteArray("missing.txt: ");
        QTest::newRow("diff --textconv, into a full disk")
            << QStringList{QStringLiteral("diff"), QStringLiteral("--textconv"), level} << FULL_DISK
            << QByteArray("the cells could not be written: ");
        QTest::newRow("merge, a result that cannot be written")
            << QStringList{QStringLiteral("merge"), level, level, level, out, QStringLiteral("missing/out.txt")}
            << QString() << QByteArray("missing/out.txt: the result could not be written: ");
        QTest::newRow("resolve, outside a repository")
            << QStringList{QStringLiteral("resolve")} << NO_REPOSITORY << QByteArray();
        // Where there is no git at all (Wine) it says that instead, in the same shape.
        QTest::newRow("git-setup, outside a repository")
            << QStringList{QStringLiteral("git-setup")} << NO_REPOSITORY << QByteArray();
        QTest::newRow("review, outside a repository")
            << QStringList{QStringLiteral("review"), out, QStringLiteral("review.html")} << NO_REPOSITORY
            << QByteArray();
    }

    void names_the_command()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, setting);
        QFETCH(QByteArray, reason);
        if (setting == FULL_DISK && !QFile::exists(FULL_DISK))
            QSKIP("this system has no /dev/full");
        const ToolRun run = run_levels_tool(arguments, _dir.path(), [&](QProcess &process) {
            if (setting == FULL_DISK)
                process.setStandardOutputFile(FULL_DISK);
            if (setting == NO_REPOSITORY) {
                // A repository that is not there, wherever the test runs.
                QProcessEnvironment env = process.processEnvironment();
                env.insert(QStringLiteral("GIT_DIR"), _dir.filePath(NO_REPOSITORY));
                process.setProcessEnvironment(env);
            }
        });
        const QByteArray prefix = "razirava-levels: " + arguments.front().toUtf8() + ": ";
        QVERIFY2(_every_line_starts(run.err, prefix), run.err.constData());
        QVERIFY2(run.err.startsWith(prefix + reason), run.err.constData());
        QCOMPARE(run.status, 2);
    }

    // The help written into a full disk: an error of the command asked.
    void every_command_s_help()
    {
        if (!QFile::exists(FULL_DISK))
            QSKIP("this system has no /dev/full");
        const QStringList commands = _listed_commands();
        QVERIFY(commands.contains(QStringLiteral("check")));
        for (const QString &command : commands) {
            const ToolRun run = run_levels_tool({command, QStringLiteral("--help")}, _dir.path(),
                                                [](QProcess &process) { process.setStandardOutputFile(FULL_DISK); });
            QCOMPARE(run.err,
                     "razirava-levels: " + command.toUtf8()
                         + ": the help could not be written: " + qt_error_string(ENOSPC).toUtf8() + '\n');
            QCOMPARE(run.status, 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestLevelsErrorLines)
#include "test_levels_error_lines.moc"
