// The board's pixels: grid, cross, key area and selection frame, and the
// tile pictures scaled into every cell at every size and screen density.

#include "level_widget.h"
#include "board_fixtures.h"
#include "level_fixtures.h"

#include "board_geometry.h"
#include "level_state.h"
#include "level_text.h"
#include "prefs.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

using namespace ow;
Q_DECLARE_METATYPE(ow::CellType)

class TestBoardDrawing : public QObject, protected BoardFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { _init_pictures(); }

    void init() { _init_board(); }

    void cleanup() { _cleanup_board(); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    void geometry_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mid_x");
        QTest::addColumn<int>("mid_y");
        QTest::addColumn<int>("slot15");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("20") << 20 << QSize(560, 440) << 280 << 190 << 460 << QRect(8, 398, 24, 24);
        QTest::newRow("40") << 40 << QSize(1120, 880) << 560 << 380 << 920 << QRect(18, 798, 44, 44);
    }
    void geometry()
    {
        QFETCH(int, c);
        QFETCH(QSize, size);
        QFETCH(int, mid_x);
        QFETCH(int, mid_y);
        QFETCH(int, slot15);
        QFETCH(QRect, frame);
        prefs::set_cell_size(c);
        LevelWidget board(_pictures);
        QCOMPARE(board.size(), size);
        QCOMPARE(board.minimumSize(), size);
        QCOMPARE(board.maximumSize(), size);
        QCOMPARE(board.focusPolicy(), Qt::StrongFocus);
        QVERIFY(!board.hasMouseTracking());
        const QImage image = render_board(board);

        // Blue inside a cell, black on the grid lines, including the bottom
        // one on the gap's first row.
        QCOMPARE(image.pixelColor(c + 3, c + 4), BLUE);
        for (int k = 0; k < GRID_WIDTH; ++k)
            if (k * c != mid_x) // under the cross
                QCOMPARE(image.pixelColor(k * c, 3), BLACK);
        for (int k = 0; k <= GRID_HEIGHT; ++k)
            QCOMPARE(image.pixelColor(3, k * c), BLACK);
        QCOMPARE(image.pixelColor(3, GRID_HEIGHT * c), BLACK);
        QCOMPARE(image.pixelColor(GRID_WIDTH * c - 1, 3), BLUE); // x = 28c lies outside

        // The red cross: three pixels, whatever the size, over the grid lines.
        for (int d = -1; d <= 1; ++d) {
            QCOMPARE(image.pixelColor(3, mid_y + d), RED);
            QCOMPARE(image.pixelColor(c, mid_y + d), RED);
            QCOMPARE(image.pixelColor(mid_x + d, 3), RED);
            QCOMPARE(image.pixelColor(mid_x + d, 0), RED);
        }
        QCOMPARE(image.pixelColor(3, mid_y - 2), BLUE);
        QCOMPARE(image.pixelColor(3, mid_y + 2), BLUE);
        QCOMPARE(image.pixelColor(mid_x - 2, 3), BLUE);
        QCOMPARE(image.pixelColor(mid_x + 2, 3), BLUE);

        // The gap is left alone but for the bottom line and the frame's top.
        for (int y = GRID_HEIGHT * c + 1; y < 20 * c - 2; ++y)
            QCOMPARE(image.pixelColor(c * 5, y), UNTOUCHED);
        QCOMPARE(image.pixelColor(c * 5, 20 * c - 2), UNTOUCHED);

        // The key area: tan, pictures in the upper half.
        QCOMPARE(image.pixelColor(2, 20 * c + 3), TAN);
        QCOMPARE(image.pixelColor(slot15 + 3, 21 * c + 3), TAN);
        QCOMPARE(image.pixelColor(slot15 - 1, 20 * c), TAN);
        QCOMPARE(image.pixelColor(slot15 + c, 20 * c), TAN);
        QCOMPARE(image.pixelColor(slot15, 20 * c), key_colour(CellType::ERASER));
        QCOMPARE(image.pixelColor(slot15 + c / 20 - 1, 20 * c + c / 20 - 1), key_colour(CellType::ERASER));
        QCOMPARE(image.pixelColor(frame.x() + 2, frame.y() + 2), key_colour(CellType::BAR));

        // The selection frame around slot 0 (BAR, selected at start-up): an
        // outline only, two pixels outside the slot's square on every side.
        const int right = frame.x() + frame.width();
        const int bottom = frame.y() + frame.height();
        for (int x = frame.x(); x <= right; ++x) {
            QCOMPARE(image.pixelColor(x, frame.y()), BLACK);
            QCOMPARE(image.pixelColor(x, bottom), BLACK);
        }
        for (int y = frame.y(); y <= bottom; ++y) {
            QCOMPARE(image.pixelColor(frame.x(), y), BLACK);
            QCOMPARE(image.pixelColor(right, y), BLACK);
        }
        QCOMPARE(image.pixelColor(frame.x() + 1, frame.y() + 1), UNTOUCHED); // gap, inside the frame
        QCOMPARE(image.pixelColor(frame.x() + 1, 20 * c + 1), TAN);
        QCOMPARE(image.pixelColor(frame.x() - 1, 20 * c + 1), TAN);
        QCOMPARE(image.pixelColor(right + 1, 20 * c + 1), TAN);

        // The starting level's door and bear are drawn in their cells.
        QCOMPARE(image.pixelColor(10 * c, 10 * c), key_colour(CellType::DOOR));
        QCOMPARE(image.pixelColor(14 * c, 10 * c), key_colour(CellType::BEAR));
    }

    void frame_follows_selection()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::ERASER);
        const QImage image = render_board(board);
        QCOMPARE(image.pixelColor(458, 398), BLACK);
        QCOMPARE(image.pixelColor(482, 422), BLACK);
        QCOMPARE(image.pixelColor(8, 398), UNTOUCHED);
        QCOMPARE(image.pixelColor(8, 410), TAN);
    }

    void no_pictures_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing folder") << true;
        QTest::newRow("empty folder") << false;
    }
    void no_pictures()
    {
        QFETCH(bool, missing);
        LevelWidget board(missing ? _missing() : _no_pictures);
        const QImage image = render_board(board);
        // Grid, cross, key area and frame, but neither the door and bear nor any slot picture.
        QCOMPARE(image.pixelColor(10 * 20 + 1, 10 * 20 + 1), BLUE);
        QCOMPARE(image.pixelColor(14 * 20 + 5, 10 * 20 + 5), BLUE);
        QCOMPARE(image.pixelColor(10 * 20, 10 * 20 + 5), BLACK);
        QCOMPARE(image.pixelColor(3, 190), RED);
        QCOMPARE(image.pixelColor(280, 3), RED);
        QCOMPARE(image.pixelColor(8, 398), BLACK);
        QCOMPARE(image.pixelColor(32, 422), BLACK);
        for (int k = 0; k < PALETTE_SLOTS; ++k)
            QCOMPARE(image.pixelColor(slot_left(k, 20) + 3, 403), TAN);
        // What the window's test of the installed pictures counts on.
        QCOMPARE(board.tiles().loaded_count(), 0);
    }

    void type_without_picture_draws_as_empty()
    {
        LevelWidget board(_no_crate);
        load_cells({{QPoint(2, 2), CellType::CRATE}, {QPoint(14, 9), CellType::CRATE}});
        QCOMPARE(board.tiles().loaded_count(), int(CELL_IMAGE.size()) - 1);
        const QImage with_crates = render_board(board);
        load_cells({});
        QCOMPARE(with_crates, render_board(board));
        // The palette slot of the crate stays plain.
        QCOMPARE(with_crates.pixelColor(slot_left(2, 20), 400), TAN);
    }

    // Scaled copies made once per cell size must show exactly what scaling
    // the picture's top-left 20 x 20 into each cell would: compare against
    // the board without pictures with every tile then drawn straight on top.
    void tiles_match_direct_scaling_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<qreal>("ratio");
        for (int c : {20, 40, 25, 30, 13, 7, 4, 17, 33, 50, 61})
            QTest::addRow("%d", c) << c << qreal(1);
        // High-density screens, whole and fractional.
        QTest::newRow("20 at 2x") << 20 << qreal(2);
        QTest::newRow("40 at 2x") << 40 << qreal(2);
        QTest::newRow("25 at 2x") << 25 << qreal(2);
        QTest::newRow("30 at 3x") << 30 << qreal(3);
        QTest::newRow("20 at 1.5x") << 20 << qreal(1.5);
        // Cells smaller than the pictures still get every device pixel: a
        // copy made once (10) or each tile drawn (13), never a small copy
        // enlarged.
        QTest::newRow("10 at 2x") << 10 << qreal(2);
        QTest::newRow("13 at 2x") << 13 << qreal(2);
        // Tiles too big to keep copies of (162 device pixels) are drawn
        // straight from the pictures: a size a hand-edited store can give.
        QTest::newRow("81 at 2x") << 81 << qreal(2);
    }
    void tiles_match_direct_scaling()
    {
        QFETCH(int, c);
        QFETCH(qreal, ratio);
        prefs::set_cell_size(c);
        const Grid g = _load_every_type();
        set_current_cell_type(CellType::SMART_BUNNY);

        LevelWidget board(_no_pictures);
        QImage expected = render_board(board, ratio);
        {
            QPainter p(&expected);
            const auto picture = [this](CellType ct) {
                for (const auto &[type, name] : CELL_IMAGE)
                    if (type == ct)
                        return QPixmap(QDir(_pictures).filePath(QString::fromLatin1(name)));
                return QPixmap();
            };
            const QRect native(0, 0, NATIVE_CELL_SIZE, NATIVE_CELL_SIZE);
            for (int y = 0; y < GRID_HEIGHT; ++y)
                for (int x = 0; x < GRID_WIDTH; ++x)
                    p.drawPixmap(QRect(x * c, y * c, c, c), picture(g[x][y]), native);
            for (int k = 0; k < PALETTE_SLOTS; ++k)
                p.drawPixmap(QRect(slot_left(k, c), key_area_top(c), c, c), picture(PLACEABLE_TYPES[k]), native);
        }
        board._load_images(_pictures);
        const QImage actual = render_board(board, ratio);
        QCOMPARE(actual, expected);
        // The part of a big picture beyond its top-left 20 x 20 never shows.
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                QVERIFY(actual.pixelColor(x, y) != QColor(0, 255, 0));
    }

    // A second set of pictures loaded into a board that has drawn with the
    // first: every tile shows the second set, on plain and dense screens
    // alike, as a board built with it would.
    void reloaded_pictures_show_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << qreal(1);
        QTest::newRow("2x") << qreal(2);
    }
    void reloaded_pictures_show()
    {
        QFETCH(qreal, ratio);
        const QString second = _dir.filePath(QStringLiteral("second"));
        if (!QDir(second).exists()) {
            QVERIFY(QDir().mkdir(second));
            write_pictures(second);
            // The same pictures in other colours.
            for (const auto &[ct, name] : CELL_IMAGE) {
                const QString file = QDir(second).filePath(QString::fromLatin1(name));
                QImage picture(file);
                picture.invertPixels();
                QVERIFY(picture.save(file));
            }
        }
        _load_every_type();
        LevelWidget board(_pictures);
        const QImage first = render_board(board, ratio);
        board._load_images(second);
        const QImage reloaded = render_board(board, ratio);
        LevelWidget built_with_second(second);
        QCOMPARE(reloaded, render_board(built_with_second, ratio));
        QVERIFY(reloaded != first);
    }

private:
    static Grid _load_every_type()
    {
        const Grid g = every_type_grid();
        replace_level(g);
        return g;
    }
};

QTEST_MAIN(TestBoardDrawing)
#include "test_board_drawing.moc"
