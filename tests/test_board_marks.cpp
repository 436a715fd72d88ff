// Cells marked for review (render --diff): the frame is there, in its own
// colour, and every pixel away from a marked cell is the plain board's, at
// any cell size and screen density.

#include "board_marks.h"
#include "level_fixtures.h"

#include "board_geometry.h"
#include "board_painter.h"
#include "tile_set.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QTest>

#include <cstdlib>
#include <vector>

using namespace ow;

namespace {

QString at(int x, int y)
{
    return QStringLiteral("pixel (%1, %2)").arg(x).arg(y);
}

} // namespace

class TestBoardMarks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        _tiles.load(QStringLiteral(IMAGES_DIR));
        QCOMPARE(_tiles.loaded_count(), int(CELL_IMAGE.size()));
    }

    void marks_only_their_cells_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("palette");
        QTest::addColumn<int>("band");
        QTest::addColumn<QList<QPoint>>("marked");
        QTest::addColumn<QList<QPoint>>("framed");
        const QList<QPoint> corners{{0, 0}, {27, 0}, {0, 18}, {27, 18}};
        // Both halves of the cross, two neighbours sharing a line, and one
        // diagonal neighbour sharing a corner.
        const QList<QPoint> inner{{13, 9}, {14, 9}, {5, 5}, {6, 5}, {7, 6}};
        const QList<QPoint> off_grid{{28, 0}, {-1, 3}, {4, 19}, {4, -1}};
        QTest::newRow("20, corners") << 20 << 1.0 << false << 3 << corners << corners;
        QTest::newRow("20, board, bottom row") << 20 << 1.0 << true << 3 << corners << corners;
        QTest::newRow("20, inside, cross") << 20 << 1.0 << false << 3 << inner << inner;
        QTest::newRow("40") << 40 << 1.0 << true << 5 << inner << inner;
        QTest::newRow("9") << 9 << 1.0 << false << 2 << inner << inner;
        QTest::newRow("3, filled whole") << 3 << 1.0 << false << 2 << inner << inner;
        QTest::newRow("1, filled whole") << 1 << 1.0 << false << 2 << corners << corners;
        QTest::newRow("20 at 2x") << 20 << 2.0 << true << 3 << inner << inner;
        QTest::newRow("20 at 125 %") << 20 << 1.25 << false << 3 << inner + corners << inner + corners;
        QTest::newRow("40 at 150 %") << 40 << 1.5 << true << 5 << inner << inner;
        QTest::newRow("off the grid") << 20 << 1.0 << true << 3 << off_grid << QList<QPoint>();
        QTest::newRow("nothing") << 20 << 1.0 << true << 3 << QList<QPoint>() << QList<QPoint>();
    }
    // Against the plain board, pixel by pixel (marks_problem).
    void marks_only_their_cells()
    {
        QFETCH(int, c);
        QFETCH(qreal, ratio);
        QFETCH(bool, palette);
        QFETCH(int, band);
        QFETCH(QList<QPoint>, marked);
        QFETCH(QList<QPoint>, framed);
        QCOMPARE(mark_band(c), band);
        const BoardScene plain_scene{every_type_grid(), c, palette, PLACEABLE_TYPES[3]};
        BoardScene scene = plain_scene;
        scene.marked_cells.assign(marked.begin(), marked.end());
        const QImage plain = paint_at(plain_scene, ratio, _tiles);
        const QImage image = paint_at(scene, ratio, _tiles);

        const QString problem = marks_problem(image, plain, framed, c, ratio, band);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Nothing in a tile picture or on the board comes near the mark colour,
    // so a mark is never mistaken for a tile, nor a tile for a mark.
    void mark_colour_is_no_tiles()
    {
        const QColor mark = QColor::fromRgb(MARK_COLOUR);
        const auto near_mark = [&](QRgb pixel) {
            return qAlpha(pixel) > 0 && std::abs(qRed(pixel) - mark.red()) < 64
                && std::abs(qGreen(pixel) - mark.green()) < 64 && std::abs(qBlue(pixel) - mark.blue()) < 64;
        };
        for (const auto &[ct, name] : CELL_IMAGE) {
            const QImage picture = QImage(QDir(QStringLiteral(IMAGES_DIR)).filePath(QString::fromLatin1(name)))
                                       .convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!picture.isNull(), name);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    QVERIFY2(!near_mark(picture.pixel(x, y)),
                             qPrintable(QString::fromLatin1(name) + QLatin1Char(' ') + at(x, y)));
        }
        const QImage board = paint_at(BoardScene{every_type_grid(), 20, true, PLACEABLE_TYPES[3]}, 1, _tiles);
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x)
                QVERIFY2(!near_mark(board.pixel(x, y)), qPrintable(QStringLiteral("board ") + at(x, y)));
    }

private:
    TileSet _tiles;
};

QTEST_GUILESS_MAIN(TestBoardMarks)
#include "test_board_marks.moc"
