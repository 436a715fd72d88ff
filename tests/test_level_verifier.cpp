// The level check: candy present, start cell, footing, drops, climbing,
// solid bricks as the only walls, and which unreachable candy is named.

#include "level_verifier.h"
#include "level_state.h"
#include "level_text.h"

#include <QTest>

using namespace ow;

namespace {

const QString NO_CANDY = QStringLiteral("Level does not have any candy!  Each level must have at least one candy.");
const QString OK = QStringLiteral("Level is ok.");

QString _cannot_reach(int x, int y)
{
    return QStringLiteral("Can't reach candy at coordinate %1, %2!").arg(x).arg(y);
}

// A small level written as the rows that hold something, each "y:text" with
// the text starting at x = 0; every other cell is empty.
Grid _level(const QStringList &rows)
{
    QStringList lines(GRID_HEIGHT);
    for (const QString &row : rows) {
        const qsizetype colon = row.indexOf(QLatin1Char(':'));
        lines[row.left(colon).toInt()] = row.mid(colon + 1);
    }
    QString text;
    for (const QString &line : lines)
        text += line.leftJustified(GRID_WIDTH, QLatin1Char(' '), true) + QLatin1Char('\n');
    return decode_grid(QStringView(text));
}

QString _full_row(int y, char ch)
{
    return QString::number(y) + QLatin1Char(':') + QString(GRID_WIDTH, QLatin1Char(ch));
}

} // namespace

class TestLevelVerifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messages_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty level") << QStringList{} << NO_CANDY;
        QTest::newRow("bear and door only") << QStringList{QStringLiteral("10:          D   P")} << NO_CANDY;

        // Bunnies and the door stand in the way but do not stop the bear.
        QTest::newRow("bottom row past bunnies and door") << QStringList{QStringLiteral("18: P E12D  G")} << OK;
        QTest::newRow("bottom row behind a solid brick")
            << QStringList{QStringLiteral("18: P E#D  G")} << _cannot_reach(8, 18);

        // The bear falls down column 5 onto the candy unless a solid brick caps it.
        QTest::newRow("candy walled in at (5, 7)")
            << QStringList{QStringLiteral("2:     P"), QStringLiteral("6:     #"), QStringLiteral("7:    #G#"),
                           QStringLiteral("8:     #")}
            << _cannot_reach(5, 7);
        QTest::newRow("candy open from above at (5, 7)")
            << QStringList{QStringLiteral("2:     P"), QStringLiteral("7:    #G#"), QStringLiteral("8:     #")} << OK;

        QTest::newRow("two unreachable candies: smaller x first")
            << QStringList{QStringLiteral("2:    G"), QStringLiteral("12:   G"),
                           QStringLiteral("18:                    P")}
            << _cannot_reach(3, 12);
        QTest::newRow("in one column: smaller y first")
            << QStringList{QStringLiteral("2:    G"), QStringLiteral("12:    G"),
                           QStringLiteral("18:                    P")}
            << _cannot_reach(4, 2);

        QTest::newRow("no ladder to (6, 15)")
            << QStringList{QStringLiteral("15:      G"), QStringLiteral("18:     P")} << _cannot_reach(6, 15);
        QTest::newRow("two ladders do not reach (6, 15)")
            << QStringList{QStringLiteral("15:      G"), QStringLiteral("17:      |"), QStringLiteral("18:     P|")}
            << _cannot_reach(6, 15);
        QTest::newRow("three ladders reach (6, 15)")
            << QStringList{QStringLiteral("15:      G"), QStringLiteral("16:      |"), QStringLiteral("17:      |"),
                           QStringLiteral("18:     P|")}
            << OK;
        // Out of the top ladder the bear climbs into the brick and walks off it.
        QTest::newRow("a ladder leads up into a brick")
            << QStringList{QStringLiteral("15:      *G"), QStringLiteral("16:      |"), QStringLiteral("17:      |"),
                           QStringLiteral("18:     P|")}
            << OK;
        QTest::newRow("a solid brick caps the ladder")
            << QStringList{QStringLiteral("15:      #G"), QStringLiteral("16:      |"), QStringLiteral("17:      |"),
                           QStringLiteral("18:     P|")}
            << _cannot_reach(7, 15);

        QTest::newRow("candy right above the bear")
            << QStringList{QStringLiteral("17:     G"), QStringLiteral("18:     P")} << _cannot_reach(5, 17);
        QTest::newRow("falling through a brick")
            << QStringList{QStringLiteral("10:     P"), QStringLiteral("11:     *"), QStringLiteral("12:     G")} << OK;

        // Bears and candies sit above a row of one material: only the eight
        // footing types let the bear walk across to the candy.
        const QString bear = QStringLiteral("5:  P                 G");
        QTest::newRow("bar row gives no footing above") << QStringList{bear, _full_row(6, '-')} << _cannot_reach(20, 5);
        QTest::newRow("bunny row gives no footing above")
            << QStringList{bear, _full_row(6, 'E')} << _cannot_reach(20, 5);
        QTest::newRow("door row gives no footing above")
            << QStringList{bear, _full_row(6, 'D')} << _cannot_reach(20, 5);
        for (const char ch : {'|', '#', '*', '@', '^', 'v', '<', '>'})
            QTest::addRow("'%c' row gives footing above", ch) << QStringList{bear, _full_row(6, ch)} << OK;
        QTest::newRow("inside the bar row")
            << QStringList{QStringLiteral("5:  P"), QStringLiteral("6:--------------------G-------")} << OK;
        QTest::newRow("a ladder above the bear does not lift it")
            << QStringList{QStringLiteral("5:  |                 G"), QStringLiteral("6:  P")} << _cannot_reach(20, 5);
        QTest::newRow("sideways inside a ladder row")
            << QStringList{QStringLiteral("4:  P"), QStringLiteral("5:  ||||||||||||||||||G")} << OK;

        QTest::newRow("two bears: larger x wins")
            << QStringList{QStringLiteral("18:   P G    #         P")} << _cannot_reach(5, 18);
        QTest::newRow("two bears in one column: larger y wins")
            << QStringList{QStringLiteral("5:   P"), QStringLiteral("10:   G"), QStringLiteral("18:   P")}
            << _cannot_reach(3, 10);
        QTest::newRow("the upper bear alone reaches it")
            << QStringList{QStringLiteral("5:   P"), QStringLiteral("10:   G")} << OK;

        QTest::newRow("no bear: start at (0, 0) and drop") << QStringList{QStringLiteral("18:G")} << OK;
        QTest::newRow("no bear, solid brick at (0, 0)")
            << QStringList{QStringLiteral("0:#"), QStringLiteral("3:       G"), QStringLiteral("18:G")}
            << _cannot_reach(0, 18);
        QTest::newRow("with a bear, (0, 0) does not matter")
            << QStringList{QStringLiteral("0:#"), QStringLiteral("3:       P"), QStringLiteral("18:G")} << OK;
        // The candy below lies on the bear's way down column 0 only; from
        // (0, 0), under its solid brick, nothing can be reached.
        QTest::newRow("bear in the first column")
            << QStringList{QStringLiteral("0:#"), QStringLiteral("10:P"), QStringLiteral("14:G")} << OK;
    }

    void messages()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        QCOMPARE(verify_grid(_level(rows)), message);
    }

    void verify_level_reads_the_live_level_and_changes_nothing()
    {
        init_grid();
        QCOMPARE(_verify_level(), NO_CANDY);

        _decode_level(QStringLiteral("G"));
        QCOMPARE(_verify_level(), OK);
        const QByteArray before = _encode_level();
        QCOMPARE(_verify_level(), OK);
        QCOMPARE(_encode_level(), before);
    }

    // The largest possible fill: every cell is a ladder the bear can reach.
    void every_cell_reachable()
    {
        Grid grid = create_grid();
        for (Column &column : grid)
            column.fill(CellType::LADDER);
        grid[27][0] = CellType::CANDY;
        grid[0][18] = CellType::BEAR;
        QCOMPARE(verify_grid(grid), OK);
    }
};

QTEST_GUILESS_MAIN(TestLevelVerifier)
#include "test_level_verifier.moc"
