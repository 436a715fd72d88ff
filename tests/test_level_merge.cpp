// The three-way merge of levels: cells changed on one side, on both the same
// way and on both differently, and the level's rules on top: what the merged
// level breaks that neither side broke is a conflict, and what a side broke
// already is not. Each case is a small level edited by hand on each side.

#include "level_merge.h"
#include "level_text.h"

#include "level_fixtures.h"

#include <QTest>

using namespace ow;

namespace {

// The base level: bear, candy and door on the top row, standing on bricks.
const QString FLOOR(GRID_WIDTH, QLatin1Char('*'));
const QStringList BASE{QStringLiteral(" P  G  D"), FLOOR};

// `rows` with row y replaced.
QStringList _with(QStringList rows, int y, const QString &row)
{
    while (rows.size() <= y)
        rows += QString();
    rows[y] = row;
    return rows;
}

QStringList _with(const QStringList &rows, const QList<QPair<int, QString>> &edits)
{
    QStringList edited = rows;
    for (const auto &[y, row] : edits)
        edited = _with(edited, y, row);
    return edited;
}

Grid _grid(const QStringList &rows)
{
    return decode_grid(QStringView(level_text(rows)));
}

QString _describe(const LevelFinding &finding)
{
    return QStringLiteral("%1:%2 %3 (%4, %5)")
        .arg(finding.line)
        .arg(finding.column)
        .arg(QLatin1String(rule_name(finding.rule)))
        .arg(finding.x)
        .arg(finding.y);
}

// The rows of a grid as level text, to compare with what a test expects.
QStringList _rows(const Grid &grid)
{
    return QString::fromLatin1(encode_grid(grid)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestLevelMerge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("ours");
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("merged");
        QTest::addColumn<QStringList>("cell_conflicts");
        QTest::addColumn<QStringList>("rule_conflicts");

        // cells
        QTest::newRow("edits of one row in different cells")
            << BASE << _with(BASE, 5, QStringLiteral("   *")) << _with(BASE, 5, QStringLiteral("                    |"))
            << _with(BASE, 5, QStringLiteral("   *                |")) << QStringList{} << QStringList{};
        QTest::newRow("the same edit on both sides")
            << BASE << _with(BASE, 5, QStringLiteral("   *")) << _with(BASE, 5, QStringLiteral("   *"))
            << _with(BASE, 5, QStringLiteral("   *")) << QStringList{} << QStringList{};
        QTest::newRow("a cell erased on one side")
            << _with(BASE, 5, QStringLiteral("   *")) << _with(BASE, 5, QStringLiteral("   *")) << BASE << BASE
            << QStringList{} << QStringList{};
        QTest::newRow("one cell edited two ways keeps ours")
            << BASE << _with(BASE, 5, QStringLiteral("   *")) << _with(BASE, 5, QStringLiteral("   |"))
            << _with(BASE, 5, QStringLiteral("   *")) << QStringList{QStringLiteral("(3, 5)")} << QStringList{};

        // bear and door
        const QStringList bear_ours = _with(BASE, 0, QStringLiteral("    G  D  P"));
        const QStringList bear_theirs = _with(BASE, 0, QStringLiteral("    G  D            P"));
        QTest::newRow("the bear moved on one side")
            << BASE << BASE << bear_theirs << bear_theirs << QStringList{} << QStringList{};
        QTest::newRow("the bear moved to one place on both sides")
            << BASE << bear_theirs << bear_theirs << bear_theirs << QStringList{} << QStringList{};
        QTest::newRow("the bear moved on both sides keeps ours")
            << BASE << bear_ours << bear_theirs << bear_ours << QStringList{}
            << QStringList{QStringLiteral("1:21 bear (20, 0)")};
        // Where theirs put its bear gets back what ours has there.
        QTest::newRow("the bear moved on both sides, onto a ladder on theirs")
            << _with(BASE, 0, QStringLiteral(" P  G  D            |"))
            << _with(BASE, 0, QStringLiteral("    G  D  P         |")) << bear_theirs
            << _with(BASE, 0, QStringLiteral("    G  D  P         |")) << QStringList{}
            << QStringList{QStringLiteral("1:21 bear (20, 0)")};
        QTest::newRow("the bear moved on both sides, onto a conflict on ours")
            << BASE << bear_ours << _with(BASE, 0, QStringLiteral("    G  D  *         P")) << bear_ours
            << QStringList{QStringLiteral("(10, 0)")} << QStringList{QStringLiteral("1:21 bear (20, 0)")};
        QTest::newRow("a second bear already on ours")
            << BASE << _with(BASE, 0, QStringLiteral(" P  G  D  P")) << bear_theirs
            << _with(BASE, 0, QStringLiteral("    G  D  P         P")) << QStringList{} << QStringList{};
        QTest::newRow("the door moved on both sides keeps ours")
            << BASE << _with(BASE, 0, QStringLiteral(" P  G     D")) << _with(BASE, 0, QStringLiteral(" P  GD"))
            << _with(BASE, 0, QStringLiteral(" P  G     D")) << QStringList{}
            << QStringList{QStringLiteral("1:6 door (5, 0)")};
        // Listed by place like every other finding, not bear before door.
        QTest::newRow("the bear and the door moved on both sides")
            << BASE << _with(BASE, 0, QStringLiteral("    G     P D"))
            << _with(BASE, 0, QStringLiteral("    GD              P"))
            << _with(BASE, 0, QStringLiteral("    G     P D")) << QStringList{}
            << QStringList{QStringLiteral("1:6 door (5, 0)"), QStringLiteral("1:21 bear (20, 0)")};

        // limits: the sum of both sides' additions, per kind
        const QString crates(GRID_WIDTH, QLatin1Char('@'));
        const QStringList thirty_crates = _with(BASE, {{10, crates}, {11, QStringLiteral("@@")}});
        const QStringList crates_ours = _with(thirty_crates, 12, crates.left(15));
        const QStringList crates_theirs = _with(thirty_crates, 13, crates.left(15));
        const QStringList crates_both = _with(crates_ours, 13, crates.left(15));
        QTest::newRow("crates past the limit only together")
            << thirty_crates << crates_ours << crates_theirs << crates_both << QStringList{}
            << QStringList{QStringLiteral("14:6 limit (5, 13)")};
        const QString bunnies(GRID_WIDTH, QLatin1Char('E'));
        const QStringList too_many_bunnies = _with(crates_ours, {{14, bunnies}, {15, bunnies}});
        QTest::newRow("bunnies past the limit on ours do not excuse crates")
            << thirty_crates << too_many_bunnies << crates_theirs << _with(too_many_bunnies, 13, crates.left(15))
            << QStringList{} << QStringList{QStringLiteral("14:6 limit (5, 13)")};
        // More than 100 moving bricks, none side by side with its own kind.
        const QString bricks = QStringLiteral("^v").repeated(GRID_WIDTH / 2);
        const QStringList too_many_bricks =
            _with(crates_ours, {{14, bricks}, {15, bricks}, {16, bricks}, {17, bricks}});
        QTest::newRow("moving bricks past the limit on ours do not excuse crates")
            << thirty_crates << too_many_bricks << crates_theirs << _with(too_many_bricks, 13, crates.left(15))
            << QStringList{} << QStringList{QStringLiteral("14:6 limit (5, 13)")};
        QTest::newRow("crates past the limit on ours already")
            << thirty_crates << _with(crates_ours, 14, crates) << crates_theirs << _with(crates_both, 14, crates)
            << QStringList{} << QStringList{};

        // platforms
        QTest::newRow("two platforms joined too wide")
            << BASE << _with(BASE, 5, QStringLiteral("<<")) << _with(BASE, 5, QStringLiteral("  <<<"))
            << _with(BASE, 5, QStringLiteral("<<<<<")) << QStringList{}
            << QStringList{QStringLiteral("6:1 platform-width (0, 5)")};
        QTest::newRow("two platforms side by side moving apart")
            << BASE << _with(BASE, 5, QStringLiteral("<<")) << _with(BASE, 5, QStringLiteral("  >>>"))
            << _with(BASE, 5, QStringLiteral("<<>>>")) << QStringList{} << QStringList{};
        QTest::newRow("a platform too wide elsewhere on theirs")
            << BASE << _with(BASE, 5, QStringLiteral("<<"))
            << _with(BASE, {{5, QStringLiteral("  <<<")}, {7, QStringLiteral("vvvvv")}})
            << _with(BASE, {{5, QStringLiteral("<<<<<")}, {7, QStringLiteral("vvvvv")}}) << QStringList{}
            << QStringList{QStringLiteral("6:1 platform-width (0, 5)")};
        QTest::newRow("a platform too wide on theirs already")
            << BASE << _with(BASE, 6, QStringLiteral("*")) << _with(BASE, 5, QStringLiteral("^^^^^"))
            << _with(_with(BASE, 6, QStringLiteral("*")), 5, QStringLiteral("^^^^^")) << QStringList{} << QStringList{};

        // candy: the bear drops through either hole in its floor of solid
        // bricks (it digs through others) to the candy at the bottom, and
        // each side fills one.
        const QString solid(GRID_WIDTH, QLatin1Char('#'));
        const QString candy_row = QStringLiteral("               G");
        const QStringList holes = {QStringLiteral(" P     D"),
                                   solid.left(10) + QLatin1Char(' ') + solid.left(9) + QLatin1Char(' ')
                                       + solid.left(7)};
        const QStringList two_holes = _with(holes, 18, candy_row);
        const QStringList left_filled = _with(two_holes, 1, solid.left(20) + QLatin1Char(' ') + solid.left(7));
        const QStringList right_filled = _with(two_holes, 1, solid.left(10) + QLatin1Char(' ') + solid.left(17));
        const QStringList both_filled = _with(two_holes, 1, solid);
        QTest::newRow("a candy cut off only together")
            << two_holes << left_filled << right_filled << both_filled << QStringList{}
            << QStringList{QStringLiteral("19:16 unreachable-candy (15, 18)")};
        QTest::newRow("a candy cut off on theirs already")
            << two_holes << _with(two_holes, 5, QStringLiteral("|")) << both_filled
            << _with(both_filled, 5, QStringLiteral("|")) << QStringList{} << QStringList{};
        QTest::newRow("each side erases another candy")
            << _with(BASE, 0, QStringLiteral(" P  G  D  G")) << BASE << _with(BASE, 0, QStringLiteral(" P     D  G"))
            << _with(BASE, 0, QStringLiteral(" P     D")) << QStringList{}
            << QStringList{QStringLiteral("0:0 candy (-1, -1)")};
    }

    void merge()
    {
        QFETCH(QStringList, base);
        QFETCH(QStringList, ours);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, merged);
        QFETCH(QStringList, cell_conflicts);
        QFETCH(QStringList, rule_conflicts);

        const LevelMerge result = merge_levels(_grid(base), _grid(ours), _grid(theirs));
        QCOMPARE(_rows(result.merged), _rows(_grid(merged)));
        QStringList cells;
        for (const CellConflict &conflict : result.cell_conflicts)
            cells += QStringLiteral("(%1, %2)").arg(conflict.x).arg(conflict.y);
        QCOMPARE(cells, cell_conflicts);
        QStringList rules;
        for (const LevelFinding &finding : result.rule_conflicts)
            rules += _describe(finding);
        QCOMPARE(rules, rule_conflicts);
        QCOMPARE(result.clean(), cell_conflicts.isEmpty() && rule_conflicts.isEmpty());
    }

    void messages()
    {
        const Grid base = _grid(BASE);
        const LevelMerge cell = merge_levels(base, _grid(_with(BASE, 5, QStringLiteral("   *"))),
                                             _grid(_with(BASE, 5, QStringLiteral("   v"))));
        QCOMPARE(cell.cell_conflicts.size(), std::size_t(1));
        QCOMPARE(cell_conflict_message(cell.cell_conflicts[0]),
                 QStringLiteral("(3, 5) was changed on both sides: empty in the base, brick in ours, moving brick down "
                                "in theirs; the merge keeps ours"));

        const LevelMerge bear = merge_levels(base, _grid(_with(BASE, 0, QStringLiteral("    G  D  P"))),
                                             _grid(_with(BASE, 0, QStringLiteral("    G  D            P"))));
        QCOMPARE(bear.rule_conflicts.size(), std::size_t(1));
        QCOMPARE(
            bear.rule_conflicts[0].message,
            QStringLiteral("both sides moved the bear, ours to (10, 0) and theirs to (20, 0); the merge keeps ours"));

        // Any other rule conflict is the check's own finding.
        const LevelMerge platform = merge_levels(base, _grid(_with(BASE, 5, QStringLiteral("<<"))),
                                                 _grid(_with(BASE, 5, QStringLiteral("  <<<"))));
        QCOMPARE(platform.rule_conflicts.size(), std::size_t(1));
        QCOMPARE(platform.rule_conflicts[0].message,
                 check_level_text(QString::fromLatin1(encode_grid(platform.merged)))[0].message);
    }
};

QTEST_GUILESS_MAIN(TestLevelMerge)
#include "test_level_merge.moc"
