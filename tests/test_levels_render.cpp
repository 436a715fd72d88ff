// razirava-levels render, run as a process: its pictures, that it needs no
// display, and that it fails clearly. That they are the editor's board pixel
// for pixel is test_board_matches_render's, which links the board.

#include "board_geometry.h"
#include "board_marks.h"
#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>

using namespace ow;

namespace {

const QString TOOL = LEVELS_TOOL_PATH;
// The module that draws, as found from the program's folder.
const QString MODULE_PATH = QStringLiteral(RENDER_MODULE);
const QStringList LEVEL_ROWS = misaligned_level_rows();

} // namespace

class TestLevelsRender : public QObject
{
    Q_OBJECT
private:
    // Files such as out.png and old.lvl are written here again for each row under the same name.
    // The folder goes away with the test object, after cleanupTestCase.
    QTemporaryDir _dir;
    // Full path of pack.lvl. The base name matters, since the tests expect the picture pack.png
    // from it.
    QString _level;

    // The program copied into a folder of its own, without what stands
    // beside it in the build; empty when it could not be copied.
    static QString _lone_copy(const QTemporaryDir &alone)
    {
        // Keeps the program's file name, including any suffix the platform needs. QFile::copy does
        // not overwrite, so the folder must not hold that name yet.
        const QString copy = alone.filePath(QFileInfo(TOOL).fileName());
        return QFile::copy(TOOL, copy) ? copy : QString();
    }
    // That copy drawing the test's level into a.png beside it.
    ToolRun _render_into(const QString &copy, const QTemporaryDir &alone) const
    {
        // The output path is absolute, so the callers can look for a.png in the folder whatever
        // directory the process runs in.
        return run_program(
            copy, {QStringLiteral("render"), _level, QStringLiteral("-o"), alone.filePath(QStringLiteral("a.png"))});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        _level = _dir.filePath(QStringLiteral("pack.lvl"));
        QVERIFY(write_file(_level, level_text(LEVEL_ROWS).toUtf8()));
    }

    void several_files_and_standard_output()
    {
        // Two dots in the name: the expected second.level.png shows that just the last suffix is
        // replaced.
        const QString other = _dir.filePath(QStringLiteral("second.level.txt"));
        QVERIFY(write_file(other, level_text({QStringLiteral("GGGG")}).toUtf8()));
        const QString out = _dir.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(out));

        // The slash at the end marks the output as a folder, which each input then gets its own
        // picture in.
        ToolRun run =
            run_levels_tool({QStringLiteral("render"), _level, other, QStringLiteral("-o"), out + QLatin1Char('/')});
        QCOMPARE(run.status, 0);
        const QImage first(QDir(out).filePath(QStringLiteral("pack.png")));
        const QImage second(QDir(out).filePath(QStringLiteral("second.level.png")));
        // No size was given, so this pins the default: 560 / 28 columns and 380 / 19 rows both
        // give 20.
        QCOMPARE(first.size(), QSize(560, 380));
        QCOMPARE(second.size(), QSize(560, 380));
        // Would catch one level being drawn under both names.
        QVERIFY(first != second);

        // With - as the output, the PNG itself arrives on standard output and must decode to the
        // picture that went to the folder.
        run = run_levels_tool({QStringLiteral("render"), _level, QStringLiteral("-o"), QStringLiteral("-")});
        QCOMPARE(run.status, 0);
        QCOMPARE(QImage::fromData(run.out, "PNG"), first);
    }

    // The grid covers every pixel of its picture, so its PNG has no alpha
    // channel, which keeps it smaller; the whole board has clear pixels
    // around its palette and keeps them. A viewer shows both alike, but
    // whoever counts on the size or the format of the file sees it.
    void alpha_channel_only_on_the_whole_board_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("the grid") << QStringList{} << false;
        QTest::newRow("the grid with its route") << QStringList{QStringLiteral("--route")} << false;
        QTest::newRow("the whole board") << QStringList{QStringLiteral("--board")} << true;
    }
    void alpha_channel_only_on_the_whole_board()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, alpha);
        const ToolRun run = run_levels_tool(QStringList{QStringLiteral("render")} + options
                                            + QStringList{_level, QStringLiteral("-o"), QStringLiteral("-")});
        QCOMPARE(run.status, 0);
        // The colour type in the PNG's header: 2 is RGB, 6 RGB with alpha.
        QCOMPARE(run.out.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(int(run.out.at(25)), alpha ? 6 : 2);
        const QImage picture = QImage::fromData(run.out, "PNG");
        QCOMPARE(picture.hasAlphaChannel(), alpha);
    }

    // render --diff OLD NEW: NEW exactly as plain render draws it, but for a
    // frame in the mark colour round each cell where OLD differs.
    void diff_frames_the_changed_cells_data()
    {
        // Each row gives the OLD level; NEW is the shared level in every row. The changed cells
        // are (column, row), counted from zero.
        QTest::addColumn<QStringList>("old_rows");
        QTest::addColumn<int>("c");
        QTest::addColumn<bool>("board");
        QTest::addColumn<QList<QPoint>>("changed");
        QStringList one_cell = LEVEL_ROWS;
        one_cell[2] = QStringLiteral("   P      D       ###  |"); // no candy at (13, 2)
        QTest::newRow("a candy added") << one_cell << 20 << false << QList<QPoint>{{13, 2}};
        QStringList one_row = LEVEL_ROWS;
        // Against the shared first row, position 0 has # in place of |, and the D at position 14
        // is gone. A missing character at the end thus counts as a changed cell.
        one_row[0] = QStringLiteral("#-*@E12^v<>#GP");
        QTest::newRow("two cells of one row, whole board at 40")
            << one_row << 40 << true << QList<QPoint>{{0, 0}, {14, 0}};
        // Padded from 5 to 19 rows, so that last() is row 18, the bottom of the grid.
        QStringList corner = LEVEL_ROWS;
        while (corner.size() < GRID_HEIGHT)
            corner << QString();
        // Eight characters on: the short row's letters are no cells.
        corner.last() = QString(GRID_WIDTH - 1 + 8, QLatin1Char(' ')) + QLatin1Char('*');
        // The star follows 28 - 1 + 8 = 35 blanks, so its index is 35. The eight skipped letters
        // above pull it back by 8, to column 27 of row 18.
        QTest::newRow("a brick gone from the last cell") << corner << 20 << true << QList<QPoint>{{27, 18}};
        // With nothing changed no frame may appear, so the marked picture has to equal the plain
        // one.
        QTest::newRow("the same level") << LEVEL_ROWS << 20 << false << QList<QPoint>{};
    }
    void diff_frames_the_changed_cells()
    {
        QFETCH(QStringList, old_rows);
        QFETCH(int, c);
        QFETCH(bool, board);
        QFETCH(QList<QPoint>, changed);
        const QString old_level = _dir.filePath(QStringLiteral("old.lvl"));
        QVERIFY(write_file(old_level, level_text(old_rows).toUtf8()));
        // Both runs below share these options and so differ in --diff alone, apart from where they
        // write.
        QStringList options{QStringLiteral("--cell-size"), QString::number(c)};
        if (board)
            options << QStringLiteral("--board");

        const QString plain_png = _dir.filePath(QStringLiteral("plain.png"));
        ToolRun run = run_levels_tool(QStringList{QStringLiteral("render")} + options
                                      + QStringList{_level, QStringLiteral("-o"), plain_png});
        QCOMPARE(run.status, 0);
        run = run_levels_tool(
            QStringList{QStringLiteral("render")} + options
            + QStringList{QStringLiteral("--diff"), old_level, _level, QStringLiteral("-o"), QStringLiteral("-")});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const QImage plain = QImage(plain_png).convertToFormat(QImage::Format_ARGB32);
        const QImage marked = QImage::fromData(run.out, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(plain.size(), QSize(GRID_WIDTH * c, (board ? BOARD_ROWS : GRID_HEIGHT) * c));
        // An empty text means the marked picture is as expected; otherwise it says what is wrong
        // and becomes the failure message.
        const QString problem = marks_problem(marked, plain, changed, c, 1, mark_band(c));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Usage errors and unreadable files: exit 2 with a line saying why, and
    // the other files still rendered.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("written");
        const QString level = QStringLiteral("%LEVEL%");
        const QString out = QStringLiteral("%OUT%");
        QTest::newRow("cell size 0") << QStringList{QStringLiteral("--cell-size"), QStringLiteral("0"), level,
                                                    QStringLiteral("-o"), out + QStringLiteral("/a.png")}
                                     << QStringLiteral("--cell-size must be a whole number from 1 to 98")
                                     << QStringList{};
        QTest::newRow("cell size 99") << QStringList{QStringLiteral("--cell-size=99"), level, QStringLiteral("-o"),
                                                     out + QStringLiteral("/a.png")}
                                      << QStringLiteral("from 1 to 98") << QStringList{};
        QTest::newRow("cell size word") << QStringList{QStringLiteral("--cell-size"), QStringLiteral("big"), level,
                                                       QStringLiteral("-o"), out + QStringLiteral("/a.png")}
                                        << QStringLiteral("from 1 to 98") << QStringList{};
        QTest::newRow("no output") << QStringList{level} << QStringLiteral("no output given") << QStringList{};
        QTest::newRow("empty output name") << QStringList{level, QStringLiteral("-o"), QString()}
                                           << QStringLiteral("the output name is empty") << QStringList{};
        QTest::newRow("no file") << QStringList{QStringLiteral("-o"), out + QStringLiteral("/a.png")}
                                 << QStringLiteral("no FILE to render") << QStringList{};
        QTest::newRow("two files, one picture")
            << QStringList{level, level, QStringLiteral("-o"), out + QStringLiteral("/a.png")}
            << QStringLiteral("several files need a folder") << QStringList{};
        QTest::newRow("two files, one name")
            << QStringList{level, QStringLiteral("%OTHER%"), QStringLiteral("-o"), out + QLatin1Char('/')}
            << QStringLiteral("would both be written to pack.png") << QStringList{};
        // One name on Windows and macOS, where packs are often copied.
        QTest::newRow("two files, names differing in case")
            << QStringList{level, QStringLiteral("%CASED%"), QStringLiteral("-o"), out + QLatin1Char('/')}
            << QStringLiteral("would both be written to pack.png (names that differ only in case") << QStringList{};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), level}
                                        << QStringLiteral("Unknown option") << QStringList{};
        QTest::newRow("missing file, the other rendered")
            << QStringList{QStringLiteral("%MISSING%"), level, QStringLiteral("-o"), out + QLatin1Char('/')}
            << QStringLiteral("missing.lvl: ") << QStringList{QStringLiteral("pack.png")};
        QTest::newRow("--diff without NEW")
            << QStringList{QStringLiteral("--diff"), level, QStringLiteral("-o"), out + QStringLiteral("/a.png")}
            << QStringLiteral("--diff OLD needs the NEW file") << QStringList{};
        QTest::newRow("--diff with two NEW")
            << QStringList{QStringLiteral("--diff"), level, level, QStringLiteral("%OTHER%"), QStringLiteral("-o"),
                           out + QLatin1Char('/')}
            << QStringLiteral("--diff compares one OLD with one NEW file") << QStringList{};
        QTest::newRow("--diff, OLD missing") << QStringList{QStringLiteral("--diff"), QStringLiteral("%MISSING%"),
                                                            level, QStringLiteral("-o"), out + QStringLiteral("/a.png")}
                                             << QStringLiteral("missing.lvl: ") << QStringList{};
        // The picture must not take the place of the level it was compared with.
        QTest::newRow("--diff onto OLD") << QStringList{QStringLiteral("--diff"), QStringLiteral("%OTHER%"), level,
                                                        QStringLiteral("-o"), QStringLiteral("%OTHER%")}
                                         << QStringLiteral("it is the level file") << QStringList{};
        QTest::newRow("folder of pictures missing")
            << QStringList{level, QStringLiteral("-o"), out + QStringLiteral("/nowhere/a.png")}
            << QStringLiteral("cannot write ") << QStringList{};
#ifdef Q_OS_LINUX
        // A device is written straight into, and its refusal reported.
        QTest::newRow("full device") << QStringList{level, QStringLiteral("-o"), QStringLiteral("/dev/full")}
                                     << QStringLiteral("cannot write /dev/full: No space left on device")
                                     << QStringList{};
#endif
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(QStringList, written);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString other_folder = out.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other_folder));
        const QString other = QDir(other_folder).filePath(QStringLiteral("pack.lvl"));
        QVERIFY(write_file(other, level_text({}).toUtf8()));
        const QString cased_folder = out.filePath(QStringLiteral("cased"));
        QVERIFY(QDir().mkpath(cased_folder));
        const QString cased = QDir(cased_folder).filePath(QStringLiteral("PACK.lvl"));
        QVERIFY(write_file(cased, level_text({}).toUtf8()));
        for (QString &argument : arguments)
            argument.replace(QStringLiteral("%LEVEL%"), _level)
                .replace(QStringLiteral("%OTHER%"), other)
                .replace(QStringLiteral("%CASED%"), cased)
                .replace(QStringLiteral("%OUT%"), out.path())
                .replace(QStringLiteral("%MISSING%"), out.filePath(QStringLiteral("missing.lvl")));

        const ToolRun run = run_levels_tool(QStringList{QStringLiteral("render")} + arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QVERIFY(run.out.isEmpty());
        QStringList pictures = QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
        QCOMPARE(pictures, written);
    }

    // Without its pictures the tool says where it looked instead of drawing
    // a board with holes.
    void missing_pictures_are_named()
    {
#ifdef Q_OS_WIN
        QSKIP("a copy of the program on its own would lack the Qt libraries it needs to start");
#endif
        QTemporaryDir alone;
        QVERIFY(alone.isValid());
        const QString copy = _lone_copy(alone);
        QVERIFY(!copy.isEmpty());
        // QFile::copy creates no folders, so the one that holds the module has to be made first.
        QVERIFY(QDir(alone.path()).mkpath(QFileInfo(alone.filePath(MODULE_PATH)).path()));
        // With the module in place, the images folder is what the copy lacks, and the failure is
        // about pictures instead of the module tested below.
        QVERIFY(QFile::copy(QFileInfo(TOOL).dir().filePath(MODULE_PATH), alone.filePath(MODULE_PATH)));
        const ToolRun run = _render_into(copy, alone);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("tile pictures missing from"), run.err.constData());
        QVERIFY(run.err.contains("Hero.png"));
        // The failure must come before any output file is left behind.
        QVERIFY(!QFile::exists(alone.filePath(QStringLiteral("a.png"))));
    }

    // Drawing lives in a module beside the program; without it the tool
    // says where it looked, and the commands that do not draw still work.
    void missing_module_is_named()
    {
#ifdef Q_OS_WIN
        QSKIP("a copy of the program on its own would lack the Qt libraries it needs to start");
#endif
        QTemporaryDir alone;
        QVERIFY(alone.isValid());
        const QString copy = _lone_copy(alone);
        QVERIFY(!copy.isEmpty());
        const ToolRun run = _render_into(copy, alone);
        QCOMPARE(run.status, 2);
        const QByteArray expected = "razirava-levels: render: cannot draw: its module "
            + QDir::toNativeSeparators(alone.filePath(MODULE_PATH)).toUtf8() + " is missing\n";
        QCOMPARE(run.err, expected);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(alone.filePath(QStringLiteral("a.png"))));
        // The level's several bears are findings, which need no drawing.
        const ToolRun check = run_program(copy, {QStringLiteral("check"), _level});
        QCOMPARE(check.status, 1);
        QVERIFY(check.out.contains("[bear]"));
    }
};

// This main function sets up the application object that the LevelWidget in _editor_board needs; a
// widget cannot be built without one.
QTEST_MAIN(TestLevelsRender)
#include "test_levels_render.moc"
