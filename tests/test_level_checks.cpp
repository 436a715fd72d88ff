// The level checks: each rule on a small level where it holds and one where
// it does not, and positions that point at the very character in the file,
// also in misaligned, BOM, CR LF and line-end-free files. Every file goes
// through the editor's own reader first, as the tool does.

#include "level_checks.h"
#include "level_file.h"
#include "level_text.h"
#include "level_verifier.h"

#include "file_helpers.h"
#include "finding_cells.h"
#include "level_fixtures.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ow;

namespace {

// The base level: bear, candy and door on the top row, standing on bricks.
const QString TOP = QStringLiteral(" P  G  D");
// GRID_WIDTH bricks close the row completely, so nothing below it can be reached from the top row.
// In TOP the bear, candy and door stand at x 1, 4 and 7, which findings report as columns 2, 5 and
// 8.
const QString FLOOR(GRID_WIDTH, QLatin1Char('*'));

// Level text with `rows` from the top (the base level's when left out).
QByteArray _level(const QStringList &rows = {TOP, FLOOR})
{
    // Rows that are left out come as blanks, so the text has 19 lines of 28 cells, each with its
    // line end. The findings expected below count on those blanks adding nothing of their own.
    return level_text(rows).toUtf8();
}

// The base level's lines, to be edited by hand.
QList<QByteArray> _lines()
{
    // The text ends in a line end, so the split gives a 20th, empty element. Joining the list
    // again restores that last line end.
    return _level().split('\n');
}

// Puts line ends between the elements only. A list cut to 18 lines therefore gives a text without
// a line end at its close.
QByteArray _joined(const QList<QByteArray> &lines)
{
    return lines.join('\n');
}

QByteArray _with_line(int index, const QByteArray &line, QList<QByteArray> lines = _lines())
{
    lines[index] = line;
    return _joined(lines);
}

QByteArray _repeat(char ch, int n)
{
    return QByteArray(n, ch);
}

// The file's text as the editor's reader hands it over, from a file on disk;
// nothing, with the reason printed, when it cannot be written or read.
std::optional<QString> _through_reader(const QByteArray &file)
{
    // The directory and the file in it are removed when this object goes out of scope, after the
    // text has been read into memory.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.txt"));
    if (!dir.isValid() || !write_file(path, file)) {
        qWarning("cannot write %s", qPrintable(path));
        return std::nullopt;
    }
    QString error;
    std::optional<QString> text = read_level_file(path, &error);
    if (!text)
        qWarning("%s", qPrintable(error));
    return text;
}

// "LINE:COLUMN SEVERITY RULE" and " (x, y)" when the finding names a cell.
QString _describe(const LevelFinding &finding)
{
    // Line and column count from 1, cells from 0: a bear in the second place of the first row
    // reads "1:2 error bear (1, 0)". A finding without a place in the text reads 0:0. The two
    // names go into one arg() call, so they are filled in together.
    QString text = QStringLiteral("%1:%2 %3 %4")
                       .arg(finding.line)
                       .arg(finding.column)
                       .arg(QLatin1String(severity_name(finding.severity())), QLatin1String(rule_name(finding.rule)));
    if (finding.has_cell())
        text += QStringLiteral(" (%1, %2)").arg(finding.x).arg(finding.y);
    return text;
}

} // namespace

// Most tests follow one path: a row's bytes are written to a file, read back by the editor's
// reader, checked, and turned into short strings by _describe to compare. The smaller tests cover
// the wording of messages, the search for conflict markers and the map from cells to characters.
// No slot keeps state for another.
class TestLevelChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");

        // 0:0 stands for a grid that the text ends too early to fill, where there is no character
        // to point at.
        const QString shape_at_end = QStringLiteral("0:0 error shape");
        QTest::newRow("clean level") << _level() << QStringList{};

        // shape
        QTest::newRow("line 7 one cell short")
            << _with_line(6, _repeat(' ', 27)) << QStringList{QStringLiteral("7:28 error shape")};
        // The cell pushed out of the grid is ignored.
        QTest::newRow("line 7 one cell long")
            << _with_line(6, _repeat(' ', 29))
            << QStringList{QStringLiteral("7:29 error shape"), QStringLiteral("19:28 warning trailing-text")};
        // An empty line lacks 28 cells but gives one finding, at the first place where a cell is
        // missing.
        QTest::newRow("line 7 empty") << _with_line(6, {}) << QStringList{QStringLiteral("7:1 error shape")};
        QTest::newRow("18 lines") << _joined(_lines().mid(0, 18)) << QStringList{shape_at_end};
        // With no cells at all, bear, door and candy are each reported missing, but nothing is
        // called unreachable.
        QTest::newRow("empty file") << QByteArray()
                                    << QStringList{shape_at_end, QStringLiteral("0:0 error bear"),
                                                   QStringLiteral("0:0 error door"), QStringLiteral("0:0 error candy")};
        QTest::newRow("no line end after line 19") << _level().chopped(1) << QStringList{};
        // 19 times 28 cells on a single line fill the grid exactly, so line ends may be left out
        // altogether.
        QTest::newRow("532 cells without line ends") << _level().replace('\n', "") << QStringList{};
        QTest::newRow("532 cells on one line, then line ends") << _level().replace('\n', "") + "\n\n" << QStringList{};
        // With one cell missing the text no longer passes as a grid without line ends. Its line is
        // then too long, and the finding points at column 29, the first past the width.
        QTest::newRow("531 cells on one line")
            << _level().replace('\n', "").chopped(1) << QStringList{QStringLiteral("1:29 error shape")};

        // misaligned: every position is the character's own, not its line's
        QTest::newRow("a short line shifts the cells after it")
            << _with_line(4, _repeat(' ', 27), _with_line(18, QByteArray(" P  P").leftJustified(28, ' ')).split('\n'))
            << QStringList{QStringLiteral("1:2 error bear (1, 0)"),
                           QStringLiteral("1:5 error unreachable-candy (4, 0)"),
                           QStringLiteral("1:8 error unreachable-door (7, 0)"),
                           QStringLiteral("5:28 error shape"),
                           QStringLiteral("19:2 error bear (0, 18)"),
                           QStringLiteral("19:5 error bear (3, 18)")};
        // The 'V' takes a column but fills no cell. With the 27 bricks after it the line is 28
        // characters long and still one cell short, so the missing cell is due at column 29.
        QTest::newRow("a skipped 'V' in place of a cell")
            << _with_line(1, "V" + FLOOR.toLatin1().chopped(1))
            << QStringList{QStringLiteral("2:1 warning skipped-character"), QStringLiteral("2:29 error shape")};

        // skipped-character
        QTest::newRow("tab and V before the cells of a line")
            << _with_line(2, "\tV" + _repeat(' ', 28))
            << QStringList{QStringLiteral("3:1 warning skipped-character"),
                           QStringLiteral("3:2 warning skipped-character")};
        // These are two bytes and then four bytes of UTF-8, and the second is a surrogate pair in
        // a QString, yet each moves the column by one. The 28 blanks take columns 3 to 30, so the
        // last character stands at 31.
        QTest::newRow("non-ASCII characters are one column each")
            << _with_line(2, "\xC3\xA9\xF0\x9F\x98\x80" + _repeat(' ', 28) + "\xC3\xA9")
            << QStringList{QStringLiteral("3:1 warning skipped-character"),
                           QStringLiteral("3:2 warning skipped-character"),
                           QStringLiteral("3:31 warning skipped-character")};
        // The mark itself gives no finding, and the 'V' after it is still in column 1.
        QTest::newRow("byte-order mark is not a column")
            << "\xEF\xBB\xBF" + _with_line(0, "V" + TOP.toLatin1().leftJustified(28, ' '))
            << QStringList{QStringLiteral("1:1 warning skipped-character")};
        // Only the first mark is dropped. The second counts as a skipped character in column 1.
        QTest::newRow("a second byte-order mark is a character")
            << "\xEF\xBB\xBF\xEF\xBB\xBF" + _level() << QStringList{QStringLiteral("1:1 warning skipped-character")};
        QTest::newRow("CR LF line ends") << _with_line(2, "V" + _repeat(' ', 28)).replace("\n", "\r\n")
                                         << QStringList{QStringLiteral("3:1 warning skipped-character")};
        QTest::newRow("lone CR line ends") << _with_line(2, "V" + _repeat(' ', 28)).replace("\n", "\r")
                                           << QStringList{QStringLiteral("3:1 warning skipped-character")};

        // Findings about characters come by place among those about cells.
        QTest::newRow("a skipped character between two bears")
            << _with_line(0, QByteArray(" P  G  DVP").leftJustified(29, ' '))
            << QStringList{QStringLiteral("1:2 error bear (1, 0)"), QStringLiteral("1:9 warning skipped-character"),
                           QStringLiteral("1:10 error bear (8, 0)")};

        // conflict-marker: the one finding, in place of what the garbled level would give
        const QList<QByteArray> lines = _lines();
        const QByteArray conflict = _joined(
            lines.mid(0, 2) + QList<QByteArray>{"<<<<<<< HEAD", lines[2], "=======", "  ^^^^^", ">>>>>>> feature"}
            + lines.mid(3));
        QTest::newRow("git's conflict") << conflict << QStringList{QStringLiteral("3:1 error conflict-marker")};
        // The conflict stands before the whole level here. The byte-order mark must not keep the
        // first marker from being seen at the start of its line.
        QTest::newRow("git's conflict on line 1, CR LF, byte-order mark")
            << "\xEF\xBB\xBF" + QByteArray("<<<<<<< ours\n=======\n>>>>>>> theirs\n" + _level()).replace("\n", "\r\n")
            << QStringList{QStringLiteral("1:1 error conflict-marker")};
        // Rows of bricks moving left, ladders and bricks moving right read
        // like markers and are level rows all the same.
        QTest::newRow("rows that start like markers")
            << _level({TOP, FLOOR, QStringLiteral("<<<<<<< ") + QString(20, QLatin1Char('|')),
                       QStringLiteral("||||||| "), QStringLiteral(">>>>>>> ")})
            << QStringList{QStringLiteral("3:1 error platform-width (0, 2)"),
                           QStringLiteral("5:1 error platform-width (0, 4)")};

        // trailing-text
        QTest::newRow("a 20th line") << _level() + "x y\n" << QStringList{QStringLiteral("20:1 warning trailing-text")};
        // Line ends after the last cell, with or without CR, are not text and give no finding.
        QTest::newRow("only line ends after the last cell") << _level() + "\n\r\n\n" << QStringList{};
        QTest::newRow("a 29th character on line 19, once")
            << _with_line(18, _repeat(' ', 29) + "xx") << QStringList{QStringLiteral("19:29 warning trailing-text")};

        // bear and door
        QTest::newRow("no bear") << _level({QStringLiteral("    G  D"), FLOOR})
                                 << QStringList{QStringLiteral("0:0 error bear")};
        // Each bear is reported at its own place, so the user can choose which one to remove.
        QTest::newRow("two bears") << _level({QStringLiteral(" P  G  D P"), FLOOR})
                                   << QStringList{QStringLiteral("1:2 error bear (1, 0)"),
                                                  QStringLiteral("1:10 error bear (9, 0)")};
        QTest::newRow("no door") << _level({QStringLiteral(" P  G"), FLOOR})
                                 << QStringList{QStringLiteral("0:0 error door")};
        // The second door lies below the closed floor, out of the bear's reach. With two doors,
        // only the doors themselves are reported and not that one is unreachable.
        QTest::newRow("two doors") << _level({QStringLiteral(" P  G  D"), FLOOR, QStringLiteral("D")})
                                   << QStringList{QStringLiteral("1:8 error door (7, 0)"),
                                                  QStringLiteral("3:1 error door (0, 2)")};

        // candy and unreachable-candy
        QTest::newRow("no candy") << _level({QStringLiteral(" P     D"), FLOOR})
                                  << QStringList{QStringLiteral("0:0 error candy")};
        // The '#' at x 6 blocks the top row and the floor blocks the way below. The candy at x 4
        // stays within reach, while each of the two behind the brick gets its own finding.
        QTest::newRow("candies behind a solid brick")
            << _level({QStringLiteral(" P  G #G   G  D"), FLOOR})
            << QStringList{QStringLiteral("1:8 error unreachable-candy (7, 0)"),
                           QStringLiteral("1:12 error unreachable-candy (11, 0)"),
                           QStringLiteral("1:15 error unreachable-door (14, 0)")};
        // Without a bear the search starts at (0, 0), here a solid cell, so it reaches nothing. In
        // the "no bear" row above that cell is open and no such findings come.
        QTest::newRow("no bear: from a solid (0, 0)")
            << _level({QStringLiteral("#   G  D"), FLOOR})
            << QStringList{QStringLiteral("0:0 error bear"), QStringLiteral("1:5 error unreachable-candy (4, 0)"),
                           QStringLiteral("1:8 error unreachable-door (7, 0)")};
        // Column by column, the bear at x 9 comes after the one at x 1, so the search starts right
        // of the '#'. It reaches the door at x 11 but not the candy at x 4.
        QTest::newRow("two bears: from the last one column by column")
            << _level({QStringLiteral(" P  G #  P D"), FLOOR})
            << QStringList{QStringLiteral("1:2 error bear (1, 0)"),
                           QStringLiteral("1:5 error unreachable-candy (4, 0)"),
                           QStringLiteral("1:10 error bear (9, 0)")};

        // limit, at the first object past it in the reader's order
        const QString full_row(GRID_WIDTH, QLatin1Char('E'));
        // The kinds share one limit: 28 + 11 + 11 = 50 is still allowed.
        QTest::newRow("50 bunnies of three kinds")
            << _level({TOP, FLOOR, full_row, QString(11, QLatin1Char('1')) + QString(11, QLatin1Char('2'))})
            << QStringList{};
        // 28 + 12 + 11 = 51. The 51st is the 23rd in row 3, at x 22, and the finding names that
        // one only.
        QTest::newRow("51 bunnies of three kinds")
            << _level({TOP, FLOOR, full_row, QString(12, QLatin1Char('1')) + QString(11, QLatin1Char('2'))})
            << QStringList{QStringLiteral("4:23 error limit (22, 3)")};
        const QString crates(GRID_WIDTH, QLatin1Char('@'));
        QTest::newRow("50 crates") << _level({TOP, FLOOR, crates, crates.left(22)}) << QStringList{};
        QTest::newRow("51 crates") << _level({TOP, FLOOR, crates, crates.left(23)})
                                   << QStringList{QStringLiteral("4:23 error limit (22, 3)")};
        // Alternating directions, so that no platform is wider than one.
        const QString bricks = QStringLiteral("^v").repeated(GRID_WIDTH / 2);
        // Three rows of 28 and 16 more make 100. One more, in the next row, is the 17th there and
        // so stands at (16, 5).
        QTest::newRow("100 moving bricks")
            << _level({TOP, FLOOR, bricks, bricks, bricks, bricks.left(16)}) << QStringList{};
        QTest::newRow("101 moving bricks") << _level({TOP, FLOOR, bricks, bricks, bricks, bricks.left(17)})
                                           << QStringList{QStringLiteral("6:17 error limit (16, 5)")};

        // platform-width
        QTest::newRow("five bricks moving up") << _level({TOP, FLOOR, QStringLiteral("  ^^^^^")})
                                               << QStringList{QStringLiteral("3:3 error platform-width (2, 2)")};
        // The run fills x 23 to 27 and ends with the row, so no other cell follows to close it.
        QTest::newRow("five moving left at the row's end")
            << _level({TOP, FLOOR, QStringLiteral("<<<<<").rightJustified(GRID_WIDTH, QLatin1Char(' '))})
            << QStringList{QStringLiteral("3:24 error platform-width (23, 2)")};
        QTest::newRow("five moving down in the top row")
            << _level({TOP + QStringLiteral("   vvvvv"), FLOOR})
            << QStringList{QStringLiteral("1:12 error platform-width (11, 0)")};
        // The 'v' splits the row into runs of four, one and four. Counted without regard to
        // direction, it would be nine wide.
        QTest::newRow("four, another direction, four")
            << _level({TOP, FLOOR, QStringLiteral(">>>>v>>>>")}) << QStringList{};
        // The three bricks end one row and the two begin the next. They follow each other in the
        // text, but a platform lies within a single row.
        QTest::newRow("a run split over two rows") << _level(
            {TOP, FLOOR, QStringLiteral("vvv").rightJustified(GRID_WIDTH, QLatin1Char(' ')), QStringLiteral("vv")})
                                                   << QStringList{};
    }

    // Beyond the expected list, each row is checked against two other parts of the program: the
    // check of the text alone, and the editor's own verifier. A new row in findings_data has to
    // satisfy those as well.
    void findings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        const std::optional<QString> text = _through_reader(file);
        QVERIFY(text);

        const std::vector<LevelFinding> findings = check_level_text(*text);
        QStringList described;
        // Cells of the unreachable candies, kept for the comparison with the verifier at the end.
        QList<QPair<int, int>> unreachable;
        for (const LevelFinding &finding : findings) {
            described += _describe(finding);
            // A finding about a cell says which one, and carries every cell it names.
            if (finding.has_cell())
                QVERIFY2(finding.message.contains(QStringLiteral("(%1, %2)").arg(finding.x).arg(finding.y)),
                         qPrintable(finding.message));
            // An empty string means that the cells carried by the finding agree with its message;
            // otherwise it says what is wrong.
            const QString cells = named_cells_problem(finding);
            QVERIFY2(cells.isEmpty(), qPrintable(cells));
            if (finding.rule == LevelRule::UNREACHABLE_CANDY)
                unreachable.append({finding.x, finding.y});
        }
        // Joined into one string, a mismatch prints both lists in full, not just the first item
        // that differs.
        QCOMPARE(described.join(QStringLiteral("; ")), expected.join(QStringLiteral("; ")));

        // The findings about the text itself are those of the whole check
        // whose rules are about the text, in the same order.
        QStringList about_the_text;
        // Picks the text findings out of the full check with their messages, so that wording and
        // order are compared too, not only place and rule.
        for (const LevelFinding &finding : findings)
            if (rule_descriptor(finding.rule).subject == RuleSubject::TEXT)
                about_the_text += _describe(finding) + QLatin1Char(' ') + finding.message;
        QStringList itself;
        // This function hands over its findings one by one through the callback instead of
        // returning a list.
        check_level_text_itself(*text, [&itself](const LevelFinding &finding) {
            itself += _describe(finding) + QLatin1Char(' ') + finding.message;
        });
        QCOMPARE(itself, about_the_text);

        // The candy Verify Level names is always among the unreachable ones.
        const QRegularExpressionMatch named =
            QRegularExpression(QStringLiteral("^Can't reach candy at coordinate (\\d+), (\\d+)!$"))
                .match(verify_grid(decode_grid(QStringView(*text))));
        // It must hold both ways: the verifier names a candy exactly when the check found one
        // unreachable. Where a conflict marker is the only finding, the verifier must therefore
        // name none.
        QCOMPARE(named.hasMatch(), !unreachable.isEmpty());
        // The verifier stops at one candy and may pick another than the check lists first, so it
        // only has to be among them.
        if (named.hasMatch())
            QVERIFY(unreachable.contains(qMakePair(named.captured(1).toInt(), named.captured(2).toInt())));
    }

    // The platform-width finding names the platform's direction, its ends
    // and its width, for each of the four directions.
    void platform_message_data()
    {
        // Each row is placed below TOP and FLOOR, which makes its y 2 in the messages. Both ends
        // belong to the platform: from 2 to 6 is 5 blocks.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("up") << QStringLiteral("  ^^^^^")
                            << QStringLiteral(
                                   "the platform moving up from (2, 2) to (6, 2) is 5 blocks wide; moving "
                                   "platforms can be no more than 4 blocks wide");
        QTest::newRow("down") << QStringLiteral("vvvvvvv")
                              << QStringLiteral(
                                     "the platform moving down from (0, 2) to (6, 2) is 7 blocks wide; "
                                     "moving platforms can be no more than 4 blocks wide");
        QTest::newRow("left") << QStringLiteral("<<<<<").rightJustified(GRID_WIDTH, QLatin1Char(' '))
                              << QStringLiteral(
                                     "the platform moving left from (23, 2) to (27, 2) is 5 blocks wide; "
                                     "moving platforms can be no more than 4 blocks wide");
        QTest::newRow("right") << QStringLiteral("    >>>>>>")
                               << QStringLiteral(
                                      "the platform moving right from (4, 2) to (9, 2) is 6 blocks wide; "
                                      "moving platforms can be no more than 4 blocks wide");
    }
    void platform_message()
    {
        QFETCH(QString, row);
        QFETCH(QString, message);
        // The text goes to the check directly, without the file reader, since only the wording
        // matters here.
        const std::vector<LevelFinding> findings = check_level_text(QString::fromUtf8(_level({TOP, FLOOR, row})));
        // This comes first because findings[0] needs an element; a failing QCOMPARE leaves the
        // slot before it is used.
        QCOMPARE(findings.size(), std::size_t(1));
        QCOMPARE(findings[0].rule, LevelRule::PLATFORM_WIDTH);
        QCOMPARE(findings[0].message, message);
    }

    // Git's conflicts in its styles, and what only looks like one.
    void conflict_marker_line_data()
    {
        // `expected` is the line of the opening marker, counted from 1, or 0 when the lines hold
        // no complete conflict.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("expected");

        const QString row = QString(GRID_WIDTH, QLatin1Char('*'));
        const QString ours = QStringLiteral("<<<<<<< HEAD");
        const QString separator = QStringLiteral("=======");
        const QString theirs = QStringLiteral(">>>>>>> feature");
        QTest::newRow("merge style") << QStringList{row, row, ours, row, separator, row, theirs, row} << 3;
        // This style adds a section for the common base, opened by '|||||||'. It neither ends the
        // conflict nor changes the line reported.
        QTest::newRow("diff3 style") << QStringList{row, ours,      row, QStringLiteral("||||||| base"),
                                                    row, separator, row, theirs}
                                     << 2;
        QTest::newRow("markers without labels")
            << QStringList{row, QStringLiteral("<<<<<<<"), row, separator, QStringLiteral(">>>>>>>")} << 2;
        QTest::newRow("the last marker without a line end") << QStringList{ours, separator, theirs} << 1;
        QTest::newRow("the first of two conflicts")
            << QStringList{ours, separator, theirs, row, ours, separator, theirs} << 1;
        QTest::newRow("a separator before the conflict") << QStringList{separator, row, ours, separator, theirs} << 3;
        // Opening marker, separator and end must all be there, and in that order, as this row and
        // the next two show.
        QTest::newRow("no separator") << QStringList{ours, row, theirs} << 0;
        QTest::newRow("no end") << QStringList{ours, row, separator, row} << 0;
        QTest::newRow("in the wrong order") << QStringList{theirs, separator, ours} << 0;
        QTest::newRow("eight '='") << QStringList{ours, QStringLiteral("========"), theirs} << 0;
        // Labels may follow the opening and closing markers, but the separator must be alone on
        // its line.
        QTest::newRow("'=======' and more") << QStringList{ours, QStringLiteral("======= x"), theirs} << 0;
        QTest::newRow("eight '<'") << QStringList{QStringLiteral("<<<<<<<< HEAD"), separator, theirs} << 0;
        // Markers longer than seven count too, as long as the three have the same length.
        QTest::newRow("markers of twelve (conflict-marker-size=12)")
            << QStringList{row, QStringLiteral("<<<<<<<<<<<< HEAD"), row, QString(12, QLatin1Char('=')),
                           QStringLiteral(">>>>>>>>>>>> feature")}
            << 2;
        QTest::newRow("a conflict of seven inside one of nine") << QStringList{
            QStringLiteral("<<<<<<<<< HEAD"),   ours, row, separator, theirs, QString(9, QLatin1Char('=')), row,
            QStringLiteral(">>>>>>>>> feature")} << 1;
        QTest::newRow("markers of twelve, the separator of seven")
            << QStringList{QStringLiteral("<<<<<<<<<<<< HEAD"), separator, QStringLiteral(">>>>>>>>>>>> feature")} << 0;
        QTest::newRow("a row of 28 bricks moving left")
            << QStringList{QString(GRID_WIDTH, QLatin1Char('<')), separator, theirs} << 0;
        // After its seven characters an opening marker must end the line or go on with a space. A
        // brick there makes it a level row.
        QTest::newRow("seven '<' then another cell") << QStringList{QStringLiteral("<<<<<<<*"), separator, theirs} << 0;
        QTest::newRow("not at the start of the line")
            << QStringList{QStringLiteral(" ") + ours, separator, theirs} << 0;
    }

    void conflict_marker_line()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, expected);
        // Called by its qualified name, because the slot of the same name hides it here.
        QCOMPARE(ow::conflict_marker_line(lines.join(QLatin1Char('\n'))), expected);
        // The lines above are joined without a final line end. Adding one must not change which
        // line is found.
        if (expected > 0)
            QCOMPARE(ow::conflict_marker_line(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), expected);
    }

    void conflict_marker_message()
    {
        // This text has no bear, door or candy, yet the marker is the only finding, since it takes
        // the place of the others.
        const std::vector<LevelFinding> findings =
            check_level_text(QStringLiteral("<<<<<<< HEAD\n=======\n>>>>>>> b\n"));
        QCOMPARE(findings.size(), std::size_t(1));
        QCOMPARE(findings[0].message,
                 QStringLiteral("git merge conflict marker: the file is an unfinished merge; run "
                                "'razirava-levels resolve' to finish it"));
    }

    // The character itself where it shows, its number always, and never a
    // character that could garble the line the message is printed in.
    void skipped_character_messages_data()
    {
        // `character` holds the UTF-8 bytes as they stand in the file. `described` is the start of
        // the message: the character in quotes with its number, or the number alone.
        QTest::addColumn<QByteArray>("character");
        QTest::addColumn<QString>("described");

        QTest::newRow("ASCII") << QByteArray("V") << QStringLiteral("'V' (U+0056)");
        QTest::newRow("Latin-1") << QByteArray("\xC3\xA9") << QStringLiteral("'\u00E9' (U+00E9)");
        // The number is that of the whole character, not of its two UTF-16 halves, and has five
        // digits where the others are filled up to four.
        QTest::newRow("outside the BMP") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("'\U0001F600' (U+1F600)");
        QTest::newRow("tab") << QByteArray("\t") << QStringLiteral("U+0009");
        QTest::newRow("right-to-left override") << QByteArray("\xE2\x80\xAE") << QStringLiteral("U+202E");
        // It would look like an ordinary blank between the quotes, and a blank is a valid cell, so
        // only the number is given.
        QTest::newRow("no-break space") << QByteArray("\xC2\xA0") << QStringLiteral("U+00A0");
    }

    void skipped_character_messages()
    {
        QFETCH(QByteArray, character);
        QFETCH(QString, described);
        // The character is added before 28 blanks and replaces none of them. The line keeps its
        // full width, so the skipped character is the only finding.
        const std::optional<QString> text = _through_reader(_with_line(2, character + _repeat(' ', 28)));
        QVERIFY(text);
        const std::vector<LevelFinding> findings = check_level_text(*text);
        QCOMPARE(findings.size(), std::size_t(1));
        QCOMPARE(findings[0].message,
                 described + QStringLiteral(" is not a level character; it is skipped and fills no cell"));
    }

    // Where each cell's character stands, as the findings count it: through
    // the reader, so a byte-order mark and CR LF are as a user's file has them.
    void cell_positions_data()
    {
        // `filled` is how many cells the text supplies, which is less than GRID_CELLS when it ends
        // too early.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("filled");

        QTest::newRow("first cell") << _level() << 0 << 0 << QStringLiteral("1:1") << GRID_CELLS;
        QTest::newRow("last cell") << _level() << 27 << 18 << QStringLiteral("19:28") << GRID_CELLS;
        QTest::newRow("after a byte-order mark")
            << "\xEF\xBB\xBF" + _level() << 1 << 0 << QStringLiteral("1:2") << GRID_CELLS;
        QTest::newRow("CR LF line ends") << _level().replace("\n", "\r\n") << 5 << 2 << QStringLiteral("3:6")
                                         << GRID_CELLS;
        // The skipped character takes column 1 although it is two units long in a QString. Cell 0
        // is then in column 2 and cell 1 in column 3.
        QTest::newRow("after a skipped character outside the BMP")
            << _with_line(2, "\xF0\x9F\x98\x80" + _repeat(' ', 28)) << 1 << 2 << QStringLiteral("3:3") << GRID_CELLS;
        QTest::newRow("a short line moves the next row's first cell up")
            << _with_line(4, _repeat(' ', 27)) << 27 << 4 << QStringLiteral("6:1") << GRID_CELLS - 1;
        // Row 0 takes the first 28 characters, so (0, 1) is the 29th on the only line.
        QTest::newRow("no line ends") << _level().replace('\n', "") << 0 << 1 << QStringLiteral("1:29") << GRID_CELLS;
        // 18 lines fill 504 cells. A cell past them still has a position to ask for, 0:0, the same
        // as findings without a place.
        QTest::newRow("a cell the text does not reach")
            << _joined(_lines().mid(0, 18)) << 0 << 18 << QStringLiteral("0:0") << 18 * GRID_WIDTH;
    }

    void cell_positions()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, expected);
        QFETCH(int, filled);
        const std::optional<QString> text = _through_reader(file);
        QVERIFY(text);

        const CellPositions positions = ow::cell_positions(*text);
        // Looks up by x first and then y, both from 0, while the position it gives counts from 1.
        const TextPosition at = positions.of(x, y);
        QCOMPARE(QStringLiteral("%1:%2").arg(at.line).arg(at.column), expected);
        QCOMPARE(positions.filled, filled);
    }

    void unreadable_file_is_one_finding_about_the_file()
    {
        // The reason is used unchanged as the message. A file that cannot be read has no text to
        // point into, so the finding has neither position nor cell.
        const LevelFinding finding = unreadable_finding(QStringLiteral("the file is not valid UTF-8 text"));
        QCOMPARE(_describe(finding), QStringLiteral("0:0 error unreadable"));
        QCOMPARE(finding.message, QStringLiteral("the file is not valid UTF-8 text"));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLevelChecks)
#include "test_level_checks.moc"
