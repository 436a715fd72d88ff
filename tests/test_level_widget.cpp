// The board: what it draws, pixel for pixel, and how presses and drags on it
// change the level.

#include "level_widget.h"
#include "level_fixtures.h"

#include "board_geometry.h"
#include "level_state.h"
#include "level_text.h"
#include "main_window.h"
#include "menu_commands.h"
#include "prefs.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ow;
Q_DECLARE_METATYPE(ow::CellType)
Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

const QColor BLUE(83, 157, 208);
const QColor BLACK(0, 0, 0);
const QColor RED(200, 0, 0);
const QColor TAN(230, 204, 179);
// Painted under the board so that pixels it leaves alone can be told apart.
const QColor UNTOUCHED(1, 2, 3);

// An empty level but for the given cells.
void _load_cells(const QList<std::pair<QPoint, CellType>> &cells)
{
    Grid g = create_grid();
    for (const auto &[cell, ct] : cells)
        g[cell.x()][cell.y()] = ct;
    replace_level(g);
}

// The key colour each test picture shows in its top-left pixel, one per type.
QColor _key_colour(CellType ct)
{
    const int i = static_cast<int>(ct);
    return QColor(40 + i * 11, 250 - i * 13, 30 + (i * 37) % 200);
}

// Test pictures of our own: opaque, transparent and half-transparent pixels
// in a pattern that differs per type, so any wrong sampling shows. Some are
// bigger than 20 x 20 (only the top-left part may show) or smaller.
void _write_pictures(const QString &dir, const QSet<CellType> &left_out = {})
{
    for (const auto &[ct, name] : CELL_IMAGE) {
        if (left_out.contains(ct))
            continue;
        const int i = static_cast<int>(ct);
        const int size = ct == CellType::CRATE ? 24 : ct == CellType::CANDY ? 12 : NATIVE_CELL_SIZE;
        QImage picture(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                QColor colour;
                if (x >= NATIVE_CELL_SIZE || y >= NATIVE_CELL_SIZE)
                    colour = QColor(0, 255, 0); // must never show
                else if ((x + 2 * y + i) % 7 == 0)
                    colour = Qt::transparent;
                else if ((3 * x + y) % 5 == 0)
                    colour = QColor(255, x * 12, y * 12, 128);
                else
                    colour = QColor((i * 29 + x * 13) % 256, (y * 11 + i * 7) % 256, (x * y + i) % 256);
                picture.setPixelColor(x, y, colour);
            }
        picture.setPixelColor(0, 0, _key_colour(ct));
        QVERIFY(picture.save(QDir(dir).filePath(QString::fromLatin1(name))));
    }
}

// The board as it would appear on a screen of the given device pixel ratio.
QImage _render(QWidget &widget, qreal ratio = 1)
{
    QImage image(widget.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(UNTOUCHED);
    // No window background: the gap must show what lies under the board.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void _send_mouse(QWidget &widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void _press(QWidget &w, QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton)
{
    _send_mouse(w, QEvent::MouseButtonPress, pos, button, held | button);
}

// Movement with a button held, as the toolkit delivers it while dragging.
void _move(QWidget &w, QPoint pos, Qt::MouseButtons held = Qt::LeftButton)
{
    _send_mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}

void _release(QWidget &w, QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::NoButton)
{
    _send_mouse(w, QEvent::MouseButtonRelease, pos, button, held);
}

// The middle of cell (x, y) at cell size c.
QPoint _centre(int x, int y, int c = DEFAULT_CELL_SIZE)
{
    return QPoint(x * c + c / 2, y * c + c / 2);
}

// Pointer positions of a slow drag: a few inside each cell, from one cell to the next.
void _drag_along_row(QWidget &w, int from_x, int to_x, int y)
{
    const int step = from_x <= to_x ? 1 : -1;
    for (int x = from_x; x != to_x + step; x += step) {
        _move(w, _centre(x, y) - QPoint(3, 0));
        _move(w, _centre(x, y));
        _move(w, _centre(x, y) + QPoint(3, 2));
    }
}

// A press on the centre of the first cell, then one movement event onto the
// centre of each following cell, however far apart, then the release.
void _drag_through(QWidget &w, const QList<QPoint> &cells, int c = DEFAULT_CELL_SIZE)
{
    _press(w, _centre(cells.first().x(), cells.first().y(), c));
    for (qsizetype i = 1; i < cells.size(); ++i)
        _move(w, _centre(cells[i].x(), cells[i].y(), c));
    _release(w, _centre(cells.last().x(), cells.last().y(), c));
}

// The starting level's row with the door at (10, 10) and the bear at (14, 10).
const QString DOOR_AND_BEAR = QStringLiteral("          D   P");

} // namespace

class TestLevelWidget : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;
    QString _pictures;      // every picture
    QString _no_crate;      // every picture but the crate's
    QString _no_pictures;   // an empty folder
    int _modified = 0;

    QString _missing() const { return _dir.filePath(QStringLiteral("no-such-folder")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        prefs::init(_dir.filePath(QStringLiteral("settings.ini")));
        QDir base(_dir.path());
        for (const char *name : {"pictures", "no-crate", "empty"})
            QVERIFY(base.mkdir(QString::fromLatin1(name)));
        _pictures = base.filePath(QStringLiteral("pictures"));
        _no_crate = base.filePath(QStringLiteral("no-crate"));
        _no_pictures = base.filePath(QStringLiteral("empty"));
        _write_pictures(_pictures);
        _write_pictures(_no_crate, {CellType::CRATE});
    }

    void init()
    {
        prefs::set_cell_size(DEFAULT_CELL_SIZE);
        init_grid();
        set_current_cell_type(CellType::BAR);
        _modified = 0;
        set_on_modified([this] { ++_modified; });
    }

    void cleanup() { set_on_modified(nullptr); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    // ---- drawing ----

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
        const QImage image = _render(board);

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
        QCOMPARE(image.pixelColor(slot15, 20 * c), _key_colour(CellType::ERASER));
        QCOMPARE(image.pixelColor(slot15 + c / 20 - 1, 20 * c + c / 20 - 1), _key_colour(CellType::ERASER));
        QCOMPARE(image.pixelColor(frame.x() + 2, frame.y() + 2), _key_colour(CellType::BAR));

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
        QCOMPARE(image.pixelColor(10 * c, 10 * c), _key_colour(CellType::DOOR));
        QCOMPARE(image.pixelColor(14 * c, 10 * c), _key_colour(CellType::BEAR));
    }

    void frame_follows_selection()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::ERASER);
        const QImage image = _render(board);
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
        const QImage image = _render(board);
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
    }

    void type_without_picture_draws_as_empty()
    {
        LevelWidget board(_no_crate);
        _load_cells({{QPoint(2, 2), CellType::CRATE}, {QPoint(14, 9), CellType::CRATE}});
        const QImage with_crates = _render(board);
        _load_cells({});
        QCOMPARE(with_crates, _render(board));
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
    }
    void tiles_match_direct_scaling()
    {
        QFETCH(int, c);
        QFETCH(qreal, ratio);
        prefs::set_cell_size(c);
        Grid g = create_grid();
        int i = 0;
        for (Column &column : g)
            for (CellType &ct : column)
                ct = PLACEABLE_TYPES[i++ % (PALETTE_SLOTS - 1)]; // every type but the eraser
        replace_level(g);
        set_current_cell_type(CellType::SMART_BUNNY);

        LevelWidget board(_no_pictures);
        QImage expected = _render(board, ratio);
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
        LevelWidget::_load_images(_pictures);
        const QImage actual = _render(board, ratio);
        QCOMPARE(actual, expected);
        // The part of a big picture beyond its top-left 20 x 20 never shows.
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                QVERIFY(actual.pixelColor(x, y) != QColor(0, 255, 0));
    }

    void keys_are_swallowed()
    {
        // A key the board takes must not reach the window around it.
        struct KeyCounter : QWidget {
            int keys = 0;
            void keyPressEvent(QKeyEvent *) override { ++keys; }
        } parent;
        auto *board = new LevelWidget(_pictures, &parent);
        for (int key : {Qt::Key_Delete, Qt::Key_A, Qt::Key_Escape, Qt::Key_Left}) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(board, &event);
            QVERIFY(event.isAccepted());
        }
        QCOMPARE(parent.keys, 0);
    }

    // ---- palette and single presses ----

    void palette_press_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<CellType>("expected");
        const CellType unchanged = CellType::CANDY; // selected before each press
        QTest::newRow("c20 slot 0") << 20 << QPoint(15, 405) << CellType::BAR;
        QTest::newRow("c20 slot 0 gap") << 20 << QPoint(39, 405) << CellType::BAR;
        QTest::newRow("c20 slot 1") << 20 << QPoint(40, 405) << CellType::BRICK;
        QTest::newRow("c20 slot 15") << 20 << QPoint(489, 405) << CellType::ERASER;
        QTest::newRow("c20 left of slot 0") << 20 << QPoint(5, 405) << unchanged;
        QTest::newRow("c20 right of slot 15") << 20 << QPoint(490, 405) << unchanged;
        QTest::newRow("c20 further right") << 20 << QPoint(495, 405) << unchanged;
        QTest::newRow("c20 lower half") << 20 << QPoint(15, 439) << CellType::BAR;
        QTest::newRow("c20 key first row") << 20 << QPoint(15, 400) << unchanged;
        QTest::newRow("c20 key second row") << 20 << QPoint(15, 401) << CellType::BAR;
        QTest::newRow("c20 same again") << 20 << QPoint(225, 405) << CellType::CANDY;
        QTest::newRow("c40 slot 0") << 40 << QPoint(30, 805) << CellType::BAR;
        QTest::newRow("c40 slot 1") << 40 << QPoint(80, 805) << CellType::BRICK;
        QTest::newRow("c40 slot 15") << 40 << QPoint(979, 805) << CellType::ERASER;
        QTest::newRow("c40 right of slot 15") << 40 << QPoint(980, 805) << unchanged;
        QTest::newRow("c40 left of slot 0") << 40 << QPoint(19, 805) << unchanged;
        QTest::newRow("c40 key first row") << 40 << QPoint(30, 800) << unchanged;
        QTest::newRow("c40 key second row") << 40 << QPoint(30, 801) << CellType::BAR;
    }
    void palette_press()
    {
        QFETCH(int, c);
        QFETCH(QPoint, pos);
        QFETCH(CellType, expected);
        prefs::set_cell_size(c);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::CANDY);
        const Grid before = grid();
        _press(board, pos);
        QCOMPARE(current_cell_type(), expected);
        // Never an edit, never unsaved, never a drag.
        _move(board, _centre(3, 3, c));
        _move(board, _centre(4, 3, c));
        _release(board, _centre(4, 3, c));
        QCOMPARE(grid(), before);
        QCOMPARE(_modified, 0);
    }

    void grid_press_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edited_x"); // -1: nothing happens
        QTest::addColumn<int>("edited_y");
        QTest::newRow("top left") << QPoint(0, 0) << 0 << 0;
        QTest::newRow("inside a cell") << QPoint(65, 47) << 3 << 2;
        QTest::newRow("bottom right") << QPoint(559, 379) << 27 << 18;
        QTest::newRow("gap first row") << QPoint(65, 380) << 3 << 18;
        QTest::newRow("gap second row") << QPoint(65, 381) << -1 << -1;
        QTest::newRow("gap last row") << QPoint(65, 399) << -1 << -1;
        QTest::newRow("key first row") << QPoint(65, 400) << -1 << -1;
        QTest::newRow("door") << QPoint(205, 205) << -1 << -1;
        QTest::newRow("bear") << QPoint(285, 215) << -1 << -1;
    }
    void grid_press()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, edited_x);
        QFETCH(int, edited_y);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        Grid expected = grid();
        if (edited_x >= 0)
            expected[edited_x][edited_y] = CellType::BRICK;
        _press(board, pos);
        QCOMPARE(grid(), expected);
        QCOMPARE(_modified, edited_x >= 0 ? 1 : 0);
        QCOMPARE(current_cell_type(), CellType::BRICK);
    }

    void double_click_toggles_twice()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        // Through the window, as the platform delivers it: the second press
        // of a double click reaches the board as a double-click event.
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QTest::mouseDClick(board.windowHandle(), Qt::LeftButton, Qt::NoModifier, _centre(4, 4));
        QCOMPARE(cell_at(4, 4), CellType::EMPTY);
        QCOMPARE(_modified, 2);
    }

    void press_at_limit_still_counts_as_edit()
    {
        load_rows({QString(28, QLatin1Char('E')), QString(22, QLatin1Char('E'))});
        QCOMPARE(counters().bunny_count, 50);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BUNNY);
        _press(board, _centre(5, 5));
        QCOMPARE(cell_at(5, 5), CellType::EMPTY);
        QCOMPARE(_modified, 1);
    }

    // ---- drags ----

    void drag_paints_bricks_along_a_row()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(2, 5));
        _drag_along_row(board, 2, 9, 5);
        _release(board, _centre(9, 5));
        for (int x = 2; x <= 9; ++x)
            QCOMPARE(cell_at(x, 5), CellType::BRICK);
        QCOMPARE(count_cells(CellType::BRICK), 8);
        QCOMPARE(_modified, 8); // one press and seven painted cells
        // Released: moving on paints nothing.
        _move(board, _centre(10, 5));
        QCOMPARE(cell_at(10, 5), CellType::EMPTY);
    }

    void drag_over_same_type_keeps_it()
    {
        load_rows({QString(), QString(), QStringLiteral("   ***")});
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(2, 2));
        _drag_along_row(board, 2, 6, 2);
        for (int x = 2; x <= 6; ++x)
            QCOMPARE(cell_at(x, 2), CellType::BRICK);
        QCOMPARE(_modified, 5);
    }

    void drag_that_began_by_clearing_erases()
    {
        //                            01234567890123
        load_rows({QString(), QStringLiteral("  *G@E D>#|-12"), QString(), QString(), QString(),
                   QString(), QString(), QString(), QString(), QString(), QStringLiteral("              P")});
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(2, 1));
        QCOMPARE(cell_at(2, 1), CellType::EMPTY);
        _drag_along_row(board, 2, 13, 1);
        for (int x = 2; x <= 13; ++x)
            QCOMPARE(cell_at(x, 1), x == 7 ? CellType::DOOR : CellType::EMPTY);
        QCOMPARE(counters().bunny_count, 0);
        QCOMPARE(counters().crate_count, 0);
        QCOMPARE(counters().moving_brick_count, 0);
        QCOMPARE(cell_at(14, 10), CellType::BEAR);
        QCOMPARE(_modified, 11); // the press and the ten cells other than the door
    }

    void bear_follows_the_pointer()
    {
        _load_cells({{QPoint(5, 3), CellType::DOOR}, {QPoint(6, 3), CellType::CRATE},
                    {QPoint(4, 3), CellType::SCARED_BUNNY}, {QPoint(14, 10), CellType::BEAR}});
        QCOMPARE(counters().crate_count, 1);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BEAR);
        _press(board, _centre(3, 3));
        QCOMPARE(cell_at(3, 3), CellType::BEAR);
        QCOMPARE(cell_at(14, 10), CellType::EMPTY);
        _drag_along_row(board, 3, 8, 3);
        _release(board, _centre(8, 3));
        QCOMPARE(count_cells(CellType::BEAR), 1);
        QCOMPARE(cell_at(8, 3), CellType::BEAR);
        QCOMPARE(cell_at(5, 3), CellType::DOOR);
        for (int x : {3, 4, 6, 7})
            QCOMPARE(cell_at(x, 3), CellType::EMPTY);
        QCOMPARE(counters().crate_count, 0);
        QCOMPARE(counters().bunny_count, 0);
    }

    void door_follows_the_pointer_and_skips_the_bear()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::DOOR);
        _press(board, _centre(12, 10));
        _drag_along_row(board, 12, 16, 10);
        QCOMPARE(count_cells(CellType::DOOR), 1);
        QCOMPARE(cell_at(16, 10), CellType::DOOR);
        QCOMPARE(cell_at(14, 10), CellType::BEAR);
    }

    void crate_limit_stops_the_drag()
    {
        QStringList rows;
        for (int y = 0; y < 3; ++y)
            rows << QString(y < 2 ? 20 : 5, QLatin1Char('@'));
        load_rows(rows);
        QCOMPARE(counters().crate_count, 45);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::CRATE);
        _press(board, _centre(2, 6));
        _drag_along_row(board, 2, 11, 6);
        for (int x = 2; x <= 6; ++x)
            QCOMPARE(cell_at(x, 6), CellType::CRATE);
        for (int x = 7; x <= 11; ++x)
            QCOMPARE(cell_at(x, 6), CellType::EMPTY);
        QCOMPARE(counters().crate_count, 50);
        QCOMPARE(_modified, 5); // refused cells are not reported
    }

    void bunny_drag_at_the_limit()
    {
        // 48 bunnies and 2 smart ones: exactly at the limit.
        load_rows({QString(28, QLatin1Char('E')), QString(20, QLatin1Char('E')) + QLatin1Char('2'), QString(),
                   QString(), QStringLiteral("      @@2@")});
        QCOMPARE(counters().bunny_count, MAX_BUNNIES);
        QCOMPARE(counters().crate_count, 3);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BUNNY);
        _press(board, _centre(5, 4));
        QCOMPARE(cell_at(5, 4), CellType::EMPTY);
        QCOMPARE(_modified, 1);
        _drag_along_row(board, 5, 10, 4);
        QCOMPARE(cell_at(6, 4), CellType::CRATE);
        QCOMPARE(cell_at(7, 4), CellType::CRATE);
        QCOMPARE(cell_at(8, 4), CellType::BUNNY);
        QCOMPARE(cell_at(9, 4), CellType::CRATE);
        QCOMPARE(cell_at(10, 4), CellType::EMPTY);
        QCOMPARE(counters().bunny_count, 50);
        QCOMPARE(counters().crate_count, 3);
        QCOMPARE(_modified, 2);
    }

    void drag_outside_paints_edge_cells()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::LADDER);
        _press(board, _centre(1, 17));
        _move(board, QPoint(-5, 500));
        QCOMPARE(cell_at(0, 18), CellType::LADDER);
        _move(board, QPoint(600, -30));
        QCOMPARE(cell_at(27, 0), CellType::LADDER);
        // Far off to the top left: the whole top row, on the way to (0, 0).
        _move(board, QPoint(-3000, -3000));
        for (int x = 0; x < GRID_WIDTH; ++x)
            QCOMPARE(cell_at(x, 0), CellType::LADDER);
        QCOMPARE(cell_at(0, 1), CellType::EMPTY);
    }

    void second_button_on_palette_keeps_the_drag()
    {
        _load_cells({{QPoint(20, 15), CellType::CANDY}, {QPoint(10, 10), CellType::DOOR},
                    {QPoint(14, 10), CellType::BEAR}});
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BEAR);
        _press(board, _centre(3, 3));
        _press(board, QPoint(225, 405), Qt::RightButton, Qt::LeftButton);
        QCOMPARE(current_cell_type(), CellType::CANDY);
        const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
        _move(board, _centre(4, 3), both);
        _move(board, _centre(5, 3), both);
        QCOMPARE(count_cells(CellType::BEAR), 1);
        QCOMPARE(cell_at(5, 3), CellType::BEAR);
        QCOMPARE(cell_at(20, 15), CellType::CANDY);
        QCOMPARE(count_cells(CellType::CANDY), 1);

        // Releasing either button ends the drag, even with the other held.
        _release(board, _centre(5, 3), Qt::RightButton, Qt::LeftButton);
        _move(board, _centre(6, 3), Qt::LeftButton);
        QCOMPARE(cell_at(5, 3), CellType::BEAR);
        QCOMPARE(cell_at(6, 3), CellType::EMPTY);
    }

    void second_button_on_grid_restarts_the_drag()
    {
        load_rows({QString(), QString(), QStringLiteral("      *")});
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(2, 2));
        _move(board, _centre(3, 2));
        // A press on a brick toggles it away; the drag now erases.
        _press(board, _centre(6, 2), Qt::RightButton, Qt::LeftButton);
        QCOMPARE(cell_at(6, 2), CellType::EMPTY);
        _move(board, _centre(3, 2), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(cell_at(3, 2), CellType::EMPTY);
        QCOMPARE(cell_at(2, 2), CellType::BRICK);
    }

    void press_on_door_does_not_stop_drag()
    {
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(8, 10));
        _press(board, _centre(10, 10), Qt::RightButton, Qt::LeftButton);
        QCOMPARE(cell_at(10, 10), CellType::DOOR);
        _move(board, _centre(8, 11), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(cell_at(8, 11), CellType::BRICK);
        QCOMPARE(_modified, 2);
    }

    // The release that ends a drag can go elsewhere: to a menu or a modal
    // box opened from the keyboard while the button was held. What comes
    // next ends that drag, so moving on paints nothing: a press with only its
    // own button held (whatever it lands on), or the box taking the mouse.
    void lost_release_ends_the_drag_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<CellType>("selected");
        QTest::newRow("palette press") << QStringLiteral("palette press") << CellType::CANDY;
        QTest::newRow("press in the gap") << QStringLiteral("gap press") << CellType::BRICK;
        QTest::newRow("press on the door") << QStringLiteral("door press") << CellType::BRICK;
        QTest::newRow("another button alone on the palette") << QStringLiteral("right press") << CellType::CANDY;
        QTest::newRow("modal box") << QStringLiteral("modal box") << CellType::BRICK;
    }

    void lost_release_ends_the_drag()
    {
        QFETCH(QString, then);
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(2, 2));
        _move(board, _centre(4, 2));
        const QByteArray level = _encode_level();
        QCOMPARE(_modified, 3);

        // No release reaches the board.
        Qt::MouseButtons held = Qt::LeftButton;
        if (then == QStringLiteral("palette press")) {
            _press(board, QPoint(225, 405));
        } else if (then == QStringLiteral("gap press")) {
            _press(board, QPoint(100, 390));
        } else if (then == QStringLiteral("door press")) {
            _press(board, _centre(10, 10));
        } else if (then == QStringLiteral("right press")) {
            _press(board, QPoint(225, 405), Qt::RightButton, Qt::NoButton);
            held = Qt::RightButton;
        } else {
            // Opened and closed again by keys, the button still held.
            board.show();
            QWidget box;
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QCOMPARE(QApplication::activeModalWidget(), &box);
            box.close();
        }
        _move(board, _centre(6, 7), held);
        _move(board, _centre(9, 12), held);
        _release(board, _centre(9, 12));
        QCOMPARE(_encode_level(), level);
        QCOMPARE(_modified, 3);
        QTEST(current_cell_type(), "selected");
    }

    void blocked_cell_is_not_visited()
    {
        // Into the door and back out to the cell before it: that cell was the
        // last one visited, so it is not painted again.
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(9, 10));
        _move(board, _centre(10, 10));
        _move(board, _centre(9, 10));
        QCOMPARE(_modified, 1);
    }

    // A pointer moved fast reports only a few positions; every cell on the
    // line between two of them is painted, in order, by the rules of a step.
    void fast_drag_paints_every_cell_data()
    {
        QTest::addColumn<CellType>("selected");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QList<QPoint>>("cells"); // the press, then one movement each
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("modified");
        const QString empty;
        QStringList start;
        for (int y = 0; y < 10; ++y)
            start << empty;
        start << DOOR_AND_BEAR;

        QStringList row = start;
        row[5] = QLatin1Char(' ') + QString(26, QLatin1Char('*'));
        QTest::newRow("across a row") << CellType::BRICK << start << QList<QPoint>{{1, 5}, {26, 5}} << row << 26;

        QStringList door = start;
        door[10] = QStringLiteral("       ***D***P");
        QTest::newRow("past the door onto the bear")
            << CellType::BRICK << start << QList<QPoint>{{7, 10}, {14, 10}} << door << 6;

        QStringList diagonal = start;
        for (int k = 2; k <= 7; ++k)
            diagonal[k] = QString(k, QLatin1Char(' ')) + QLatin1Char('|');
        QTest::newRow("diagonal") << CellType::LADDER << start << QList<QPoint>{{2, 2}, {7, 7}} << diagonal << 6;

        // The bear follows the pointer out and back, clearing the crates it
        // passes, and ends where the drag began.
        QStringList crates = start;
        crates[3] = QStringLiteral("    @@@@@@");
        QStringList bear_back = start;
        bear_back[3] = QStringLiteral("   P");
        bear_back[10] = QStringLiteral("          D");
        QTest::newRow("out and back onto the start")
            << CellType::BEAR << crates << QList<QPoint>{{3, 3}, {9, 3}, {3, 3}} << bear_back << 13;

        // 45 crates: the line fills its first 5 cells and the limit refuses the rest.
        QStringList many = start;
        many[0] = QString(20, QLatin1Char('@'));
        many[1] = QString(20, QLatin1Char('@'));
        many[2] = QString(5, QLatin1Char('@'));
        QStringList limited = many;
        limited[6] = QStringLiteral("  @@@@@");
        QTest::newRow("up to the crate limit")
            << CellType::CRATE << many << QList<QPoint>{{2, 6}, {11, 6}} << limited << 5;
    }
    void fast_drag_paints_every_cell()
    {
        QFETCH(CellType, selected);
        QFETCH(QStringList, before);
        QFETCH(QList<QPoint>, cells);
        QFETCH(QStringList, after);
        QFETCH(int, modified);
        load_rows(before);
        LevelWidget board(_pictures);
        set_current_cell_type(selected);
        _drag_through(board, cells);
        QCOMPARE(QString::fromUtf8(_encode_level()), level_text(after));
        const Counters counted = count_objects(grid());
        QCOMPARE(counters().bunny_count, counted.bunny_count);
        QCOMPARE(counters().crate_count, counted.crate_count);
        QCOMPARE(counters().moving_brick_count, counted.moving_brick_count);
        QCOMPARE(_modified, modified);
    }

    void each_step_of_a_fast_drag_is_whole()
    {
        // What the level server would copy after each step: the bear moves
        // one cell at a time and is never doubled or missing.
        QList<QPoint> bears;
        set_on_modified([&bears] {
            const Grid copy = copy_grid();
            QCOMPARE(count_cells(copy, CellType::BEAR), 1);
            for (int x = 0; x < GRID_WIDTH; ++x)
                for (int y = 0; y < GRID_HEIGHT; ++y)
                    if (copy[x][y] == CellType::BEAR)
                        bears << QPoint(x, y);
        });
        LevelWidget board(_pictures);
        set_current_cell_type(CellType::BEAR);
        _drag_through(board, {{2, 3}, {6, 3}, {4, 5}});
        QCOMPARE(bears, (QList<QPoint>{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {5, 4}, {4, 5}}));
    }

    // ---- unusable cell sizes ----

    void unusable_cell_size_data()
    {
        QTest::addColumn<int>("c");
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -20;
        // The largest usable size is 98, whose board fits a 3840 x 2160 screen.
        QTest::newRow("just past the largest") << 99;
        QTest::newRow("980") << 980;
        QTest::newRow("100000") << 100000;
        QTest::newRow("huge") << 2000000000;
    }
    void unusable_cell_size()
    {
        // Nothing to draw and nothing to press: the mouse is ignored rather
        // than divided by the size.
        QFETCH(int, c);
        prefs::set_cell_size(c);
        LevelWidget board(_pictures);
        QCOMPARE(board.size(), QSize(0, 0));
        QCOMPARE(board.maximumSize(), QSize(0, 0));
        set_current_cell_type(CellType::BRICK);
        const Grid before = grid();
        _press(board, QPoint(15, 405));
        _press(board, _centre(2, 2));
        _move(board, _centre(3, 2));
        _release(board, _centre(3, 2));
        QCOMPARE(grid(), before);
        QCOMPARE(current_cell_type(), CellType::BRICK);
        QCOMPARE(_modified, 0);
    }

    void largest_cell_size_is_usable()
    {
        prefs::set_cell_size(98);
        LevelWidget board(_pictures);
        QCOMPARE(board.size(), QSize(2744, 2156));
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(27, 18, 98));
        QCOMPARE(cell_at(27, 18), CellType::BRICK);
    }

    // Another editor sharing the settings store may write any size; a board
    // keeps drawing and reading the mouse at the size it was built with.
    void board_keeps_its_cell_size_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("40") << 40;
        QTest::newRow("0") << 0;
        QTest::newRow("980") << 980;
    }
    void board_keeps_its_cell_size()
    {
        QFETCH(int, stored);
        LevelWidget board(_pictures);
        const QImage at_20 = _render(board);
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(2, 2));
        prefs::set_cell_size(stored);
        _move(board, _centre(5, 2));
        _press(board, _centre(7, 7), Qt::RightButton, Qt::LeftButton);
        _release(board, _centre(7, 7));
        _press(board, QPoint(225, 405));
        QCOMPARE(board.size(), QSize(560, 440));
        for (int x = 2; x <= 5; ++x)
            QCOMPARE(cell_at(x, 2), CellType::BRICK);
        QCOMPARE(cell_at(7, 7), CellType::BRICK);
        QCOMPARE(count_cells(CellType::BRICK), 5);
        QCOMPARE(current_cell_type(), CellType::CANDY);
        init_grid();
        set_current_cell_type(CellType::BAR);
        QCOMPARE(_render(board), at_20);
    }

    // ---- the window ----

    // Two editors over one settings store: A toggles to the big size, B then
    // saves, which reads the store. B's board still draws and takes presses
    // at the size it had.
    void two_windows_over_one_store()
    {
        MainWindow a(std::make_unique<ScriptedDialogs>(), 0);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        dialogs->file_answers.push_back(_dir.filePath(QStringLiteral("b.txt")));
        ScriptedDialogs *b_dialogs = dialogs.get();
        MainWindow b(std::move(dialogs), 0);
        LevelWidget &board_a = *a.level_widget();
        LevelWidget &board_b = *b.level_widget();
        const QImage b_before = _render(board_b);

        QVERIFY(trigger_menu_item(a, QStringLiteral("Toggle Editor Size")));
        QCOMPARE(prefs::get_cell_size(), BIG_CELL_SIZE);
        QCOMPARE(board_a.size(), QSize(1120, 880));
        QVERIFY(trigger_menu_item(b, QStringLiteral("Save As\u2026")));
        QCOMPARE(b_dialogs->shown.size(), size_t(1));
        QVERIFY(b.is_saved());

        QCOMPARE(board_a.cell_size(), BIG_CELL_SIZE);
        QCOMPARE(board_b.cell_size(), DEFAULT_CELL_SIZE);
        QCOMPARE(board_b.size(), QSize(560, 440));
        QCOMPARE(_render(board_b), b_before);
        set_current_cell_type(CellType::BRICK);
        _press(board_b, _centre(3, 3));
        _move(board_b, _centre(5, 3));
        _release(board_b, _centre(5, 3));
        _press(board_b, QPoint(225, 405));
        QCOMPARE(current_cell_type(), CellType::CANDY);
        _press(board_a, _centre(6, 6, BIG_CELL_SIZE));
        QCOMPARE(cell_at(6, 6), CellType::CANDY);
        for (int x = 3; x <= 5; ++x)
            QCOMPARE(cell_at(x, 3), CellType::BRICK);
        QCOMPARE(count_cells(CellType::BRICK), 3);
    }

    // A hand-edited size past the largest, or none at all, leaves the window
    // with an empty board; Toggle Editor Size brings it back.
    void toggle_recovers_from_unusable_size_data()
    {
        QTest::addColumn<int>("c");
        QTest::newRow("0") << 0;
        QTest::newRow("just past the largest") << 99;
        QTest::newRow("980") << 980;
    }
    void toggle_recovers_from_unusable_size()
    {
        QFETCH(int, c);
        prefs::set_cell_size(c);
        MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
        LevelWidget &board = *window.level_widget();
        QCOMPARE(board.size(), QSize(0, 0));
        QVERIFY(trigger_menu_item(window, QStringLiteral("Toggle Editor Size")));
        QCOMPARE(prefs::get_cell_size(), DEFAULT_CELL_SIZE);
        QCOMPARE(board.cell_size(), DEFAULT_CELL_SIZE);
        QCOMPARE(board.size(), QSize(560, 440));
        set_current_cell_type(CellType::BRICK);
        _press(board, _centre(3, 3));
        QCOMPARE(cell_at(3, 3), CellType::BRICK);
        QCOMPARE(_render(board).pixelColor(3, 190), RED);
    }

    void window_unsaved_after_edit_only()
    {
        MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
        LevelWidget *board = window.level_widget();
        QVERIFY(board);
        QVERIFY(window.is_saved());
        _press(*board, QPoint(225, 405));
        _release(*board, QPoint(225, 405));
        QCOMPARE(current_cell_type(), CellType::CANDY);
        QVERIFY(window.is_saved());
        _press(*board, QPoint(205, 205)); // the door
        QVERIFY(window.is_saved());
        _press(*board, _centre(3, 3));
        QCOMPARE(cell_at(3, 3), CellType::CANDY);
        QVERIFY(!window.is_saved());
    }

    void window_saved_after_press_on_bear()
    {
        MainWindow window(std::make_unique<ScriptedDialogs>(), 0);
        LevelWidget *board = window.level_widget();
        set_current_cell_type(CellType::BRICK);
        // A press on the bear neither edits nor starts a drag to follow.
        _press(*board, _centre(14, 10));
        _move(*board, _centre(15, 10));
        QVERIFY(window.is_saved());
        QCOMPARE(cell_at(15, 10), CellType::EMPTY);
    }
};

QTEST_MAIN(TestLevelWidget)
#include "test_level_widget.moc"
