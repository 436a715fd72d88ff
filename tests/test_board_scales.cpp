// The board on screens of the scales people run (125 %, 150 %, 175 %, 200 %):
// what the window shows, device pixel for device pixel, and which cell a
// press on each device pixel edits. The windows stand on virtual screens of
// those scales (scaled_screens.json), and presses go in as the window system
// hands them over, in device pixels, so that the toolkit rounds them and picks
// the widget under them just as it does for a real pointer.

#include "board_picture.h"

#include "board_geometry.h"
#include "level_fixtures.h"
#include "level_state.h"
#include "level_widget.h"
#include "main_window.h"
#include "prefs.h"

#include <QBackingStore>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace ow;

namespace {

// One solid, opaque colour per type, none of them a colour of the board, so
// that each device pixel of a tile tells which type is drawn there.
QColor _solid_colour(CellType ct)
{
    const int i = static_cast<int>(ct);
    return QColor(20 + i * 13, 240 - i * 11, 60 + i * 7);
}

void _write_solid_pictures(const QString &dir)
{
    for (const auto &[ct, name] : CELL_IMAGE) {
        QImage picture(NATIVE_CELL_SIZE, NATIVE_CELL_SIZE, QImage::Format_ARGB32);
        picture.fill(_solid_colour(ct));
        QVERIFY(picture.save(QDir(dir).filePath(QString::fromLatin1(name))));
    }
}

QScreen *_screen_of(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

// Cells of two types in turn, like a chessboard: every cell's tile differs
// from its neighbours'.
Grid _chessboard()
{
    Grid g = create_grid();
    for (int x = 0; x < GRID_WIDTH; ++x)
        for (int y = 0; y < GRID_HEIGHT; ++y)
            g[x][y] = (x + y) % 2 ? CellType::SOLID_BRICK : CellType::BRICK;
    return g;
}

// The cells that differ between two levels.
QList<QPoint> _changed(const Grid &before, const Grid &after)
{
    QList<QPoint> cells;
    for (int x = 0; x < GRID_WIDTH; ++x)
        for (int y = 0; y < GRID_HEIGHT; ++y)
            if (before[x][y] != after[x][y])
                cells << QPoint(x, y);
    return cells;
}

// For each pixel along a line, which of the runs of tile colours it lies in
// (0 for the first run), or -1 off the tiles.
QList<int> _tile_index_along(int length, const std::function<QRgb(int)> &at, const QSet<QRgb> &tiles)
{
    QList<int> index(length, -1);
    int current = -1;
    QRgb previous = 0;
    for (int i = 0; i < length; ++i) {
        const QRgb colour = at(i);
        if (!tiles.contains(colour)) {
            previous = 0;
            continue;
        }
        if (colour != previous)
            ++current;
        previous = colour;
        index[i] = current;
    }
    return index;
}

} // namespace

class TestBoardScales : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;
    QString _solid;
    int _clock = 0;

    // The editor's window on the screen of the given scale, with the given
    // pictures, shown and drawn.
    std::unique_ptr<MainWindow> _window(qreal ratio, const QString &pictures)
    {
        QScreen *screen = _screen_of(ratio);
        if (!screen)
            return nullptr;
        auto window = std::make_unique<MainWindow>(nullptr, 0);
        window->level_widget()->_load_images(pictures);
        window->setScreen(screen);
        window->move(screen->geometry().topLeft() + QPoint(10, 10));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    // What the window shows: its backing store, in device pixels.
    static QImage _shown(MainWindow &window)
    {
        window.repaint();
        const auto *image = dynamic_cast<const QImage *>(window.backingStore()->paintDevice());
        return image ? image->copy() : QImage();
    }

    // A mouse event as the window system delivers it, at a device pixel of the window.
    void _device_event(MainWindow &window, QEvent::Type type, QPoint device, Qt::MouseButtons held,
                       Qt::MouseButton button = Qt::LeftButton)
    {
        QWindow *handle = window.windowHandle();
        const QPointF local = QPointF(device) / handle->devicePixelRatio();
        // Far apart in time, so that no two presses make a double click.
        _clock += 1000;
        qt_handleMouseEvent(handle, local, handle->mapToGlobal(local), held, button, type, Qt::NoModifier, _clock);
    }

    void _click(MainWindow &window, QPoint device)
    {
        _device_event(window, QEvent::MouseButtonPress, device, Qt::LeftButton);
        _device_event(window, QEvent::MouseButtonRelease, device, Qt::NoButton);
    }

    // The board's first device pixel in its window: its logical corner
    // times the ratio, rounded, as the toolkit places the widget.
    static QPoint _board_origin(MainWindow &window)
    {
        const QPointF corner =
            QPointF(window.level_widget()->mapTo(&window, QPoint(0, 0))) * window.devicePixelRatioF();
        return QPoint(int(std::floor(corner.x() + 0.5)), int(std::floor(corner.y() + 0.5)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        prefs::init(_dir.filePath(QStringLiteral("settings.ini")));
        QVERIFY(QDir(_dir.path()).mkdir(QStringLiteral("solid")));
        _solid = _dir.filePath(QStringLiteral("solid"));
        _write_solid_pictures(_solid);
        for (qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0})
            QVERIFY2(_screen_of(ratio), "the virtual screens of scaled_screens.json are missing");
    }

    void init()
    {
        prefs::set_cell_size(DEFAULT_CELL_SIZE);
        set_current_cell_type(CellType::BAR);
    }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    // ---- drawing ----

    // Every grid line one width, the top and left ones on the board, both
    // arms of the cross and all four sides of the frame even, cells that
    // differ by at most one device pixel, and no colour that neither the
    // board nor a picture has.
    void drawn_evenly_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("line");
        QTest::newRow("100 %") << 1.0 << 20 << 1;
        QTest::newRow("125 %") << 1.25 << 20 << 1;
        QTest::newRow("150 %") << 1.5 << 20 << 2;
        QTest::newRow("175 %") << 1.75 << 20 << 2;
        QTest::newRow("200 %") << 2.0 << 20 << 2;
        QTest::newRow("125 % at 40") << 1.25 << 40 << 1;
        QTest::newRow("150 % at 40") << 1.5 << 40 << 2;
        QTest::newRow("175 % at 40") << 1.75 << 40 << 2;
        // Cells of 37 and 38 device pixels.
        QTest::newRow("150 % at 25") << 1.5 << 25 << 2;
    }
    void drawn_evenly()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, c);
        QFETCH(int, line);
        prefs::set_cell_size(c);
        const auto window = _window(ratio, QStringLiteral(IMAGES_DIR));
        QVERIFY(window);
        const QImage shown = _shown(*window);
        const BoardPicture reading = read_board_picture(shown);
        const QString uneven = uneven_lines(reading, line);
        QVERIFY2(uneven.isEmpty(), qPrintable(uneven));
        // The top line on the board's first device row, where the widget begins.
        QCOMPARE(reading.board.topLeft(), _board_origin(*window));
        const QString foreign = foreign_colours(shown, reading, board_colours(QStringLiteral(IMAGES_DIR)));
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign));
    }

    // The board with its corner on a whole device pixel at a ratio that is
    // not whole, as where the window puts it a multiple of 4 pixels down at
    // 125 % (or a picture of the board alone): drawn as evenly as anywhere.
    void drawn_evenly_from_a_whole_device_pixel_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("line");
        QTest::newRow("125 %") << 1.25 << 20 << 1;
        QTest::newRow("150 %") << 1.5 << 20 << 2;
        QTest::newRow("175 % at 40") << 1.75 << 40 << 2;
    }
    void drawn_evenly_from_a_whole_device_pixel()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, c);
        QFETCH(int, line);
        prefs::set_cell_size(c);
        init_grid();
        LevelWidget board(QStringLiteral(IMAGES_DIR));
        QImage image(QSize(std::ceil(board.width() * ratio), std::ceil(board.height() * ratio)), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        board.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        image.setDevicePixelRatio(1);
        const BoardPicture reading = read_board_picture(image);
        QCOMPARE(reading.board.topLeft(), QPoint(0, 0));
        const QString uneven = uneven_lines(reading, line);
        QVERIFY2(uneven.isEmpty(), qPrintable(uneven));
    }

    // At a whole ratio every pixel of the board becomes a square block of
    // device pixels: the board is the one at 100 % magnified, lines, cross,
    // frame and tiles alike. (At cell sizes other than multiples of 20 the
    // pictures are scaled straight to their device size, finer than that.)
    void whole_ratios_repeat_every_pixel_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<int>("c");
        QTest::newRow("200 %") << 2 << 20;
        QTest::newRow("300 %") << 3 << 20;
        QTest::newRow("200 % at 40") << 2 << 40;
    }
    void whole_ratios_repeat_every_pixel()
    {
        QFETCH(int, ratio);
        QFETCH(int, c);
        prefs::set_cell_size(c);
        replace_level(every_type_grid());
        set_current_cell_type(CellType::LADDER);
        LevelWidget board(QStringLiteral(IMAGES_DIR));
        const auto render = [&board](int r) {
            QImage image(board.size() * r, QImage::Format_RGB32);
            image.setDevicePixelRatio(r);
            image.fill(QColor(1, 2, 3));
            board.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            image.setDevicePixelRatio(1);
            return image;
        };
        const QImage magnified = render(1).scaled(board.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QCOMPARE(render(ratio), magnified);
    }

    // ---- presses ----

    // Along a row of cells and down a column, a press on each device pixel
    // edits the cell whose tile the window shows on that pixel: the last
    // device column and row of every cell, of the board (which the toolkit
    // hands to the window) and the menu bar's last rows above the board
    // (which it hands to the board) included.
    void press_edits_the_cell_drawn_under_it_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("c");
        QTest::newRow("100 %") << 1.0 << 20;
        QTest::newRow("125 %") << 1.25 << 20;
        QTest::newRow("150 %") << 1.5 << 20;
        QTest::newRow("175 %") << 1.75 << 20;
        QTest::newRow("200 %") << 2.0 << 20;
        QTest::newRow("150 % at 40") << 1.5 << 40;
        // Cells of 37 and 38 device pixels, and of 43 and 44.
        QTest::newRow("150 % at 25") << 1.5 << 25;
        QTest::newRow("175 % at 25") << 1.75 << 25;
    }
    void press_edits_the_cell_drawn_under_it()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, c);
        prefs::set_cell_size(c);
        const auto window = _window(ratio, _solid);
        QVERIFY(window);
        const Grid tiles = _chessboard();
        replace_level(tiles);
        const QImage shown = _shown(*window);
        const QSet<QRgb> tile_colours{_solid_colour(CellType::BRICK).rgb(), _solid_colour(CellType::SOLID_BRICK).rgb()};

        // Down a column inside the board's 21st column of cells, clear of
        // the menu titles: which row of tiles each device row shows.
        const int x0 = shown.width() * 41 / 56;
        const QList<int> row_of = _tile_index_along(
            shown.height(), [&](int y) { return shown.pixel(x0, y); }, tile_colours);
        QCOMPARE(*std::max_element(row_of.begin(), row_of.end()), GRID_HEIGHT - 1);
        const int top = int(row_of.indexOf(0));
        const int bottom = int(row_of.lastIndexOf(GRID_HEIGHT - 1));
        // Tiles abut: no seam of lines or background between them.
        QVERIFY(!row_of.mid(top, bottom - top + 1).contains(-1));
        const int y0 = (int(row_of.indexOf(5)) + int(row_of.lastIndexOf(5))) / 2;
        // Across the board through the middle of its sixth row of cells.
        const QList<int> column_of = _tile_index_along(
            shown.width(), [&](int x) { return shown.pixel(x, y0); }, tile_colours);
        QCOMPARE(*std::max_element(column_of.begin(), column_of.end()), GRID_WIDTH - 1);
        QVERIFY(!column_of.contains(-1));
        const int x0_cell = column_of[x0];

        const auto expect_press = [&](QPoint device, QList<QPoint> expected) {
            _click(*window, device);
            const QList<QPoint> changed = _changed(tiles, grid());
            replace_level(tiles);
            if (changed != expected)
                qWarning() << "press on device pixel" << device << "changed" << changed << "not" << expected;
            return changed == expected;
        };
        for (int x = 0; x < shown.width(); ++x)
            QVERIFY(expect_press(QPoint(x, y0), {QPoint(column_of[x], 5)}));
        // From three device rows above the board (the menu bar) to the
        // grid's last row.
        for (int y = top - 3; y <= bottom; ++y)
            QVERIFY(expect_press(QPoint(x0, y),
                                 row_of[y] < 0 ? QList<QPoint>{} : QList<QPoint>{QPoint(x0_cell, row_of[y])}));
    }

    // Single presses on the device pixels where rounding went wrong: at
    // device points counted from the board's first device pixel, the cell
    // edited or the palette slot selected.
    void press_at_device_point_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("c");
        QTest::addColumn<QPoint>("device");
        QTest::addColumn<QPoint>("cell"); // (-1, -1): no cell edited
        QTest::addColumn<int>("slot");    // -1: the selection stays
        const QPoint none(-1, -1);
        QTest::newRow("200 %, a cell's last device column") << 2.0 << 20 << QPoint(39, 19) << QPoint(0, 0) << -1;
        QTest::newRow("200 %, last column and row of a cell") << 2.0 << 20 << QPoint(559, 339) << QPoint(13, 8) << -1;
        QTest::newRow("200 %, the board's last device column") << 2.0 << 20 << QPoint(1119, 100) << QPoint(27, 2) << -1;
        QTest::newRow("200 %, last row, slot 1's last column") << 2.0 << 20 << QPoint(139, 879) << none << 1;
        QTest::newRow("200 %, last row, slot 2's first column") << 2.0 << 20 << QPoint(140, 879) << none << 2;
        QTest::newRow("200 %, bottom line's second row") << 2.0 << 20 << QPoint(101, 761) << QPoint(2, 18) << -1;
        QTest::newRow("200 %, the gap below it") << 2.0 << 20 << QPoint(101, 762) << none << -1;
        QTest::newRow("200 %, key area's first row") << 2.0 << 20 << QPoint(101, 801) << none << -1;
        QTest::newRow("200 %, key area's second row") << 2.0 << 20 << QPoint(101, 802) << none << 1;
        QTest::newRow("150 %, a cell's last device row") << 1.5 << 20 << QPoint(45, 29) << QPoint(1, 0) << -1;
        QTest::newRow("150 %, the next cell's first") << 1.5 << 20 << QPoint(45, 30) << QPoint(1, 1) << -1;
        QTest::newRow("150 %, the menu bar's last row") << 1.5 << 20 << QPoint(45, -1) << none << -1;
        QTest::newRow("150 %, the board's last device column") << 1.5 << 20 << QPoint(839, 50) << QPoint(27, 1) << -1;
        QTest::newRow("150 %, last row, slot 1's last column") << 1.5 << 20 << QPoint(104, 659) << none << 1;
        QTest::newRow("150 %, last row, slot 2's first column") << 1.5 << 20 << QPoint(105, 659) << none << 2;
        QTest::newRow("150 %, past slot 15") << 1.5 << 20 << QPoint(839, 659) << none << -1;
        QTest::newRow("175 %, the board's first device row") << 1.75 << 20 << QPoint(50, 0) << QPoint(1, 0) << -1;
        QTest::newRow("175 %, the board's last device column") << 1.75 << 20 << QPoint(979, 100) << QPoint(27, 2) << -1;
        QTest::newRow("175 %, the board's last device row") << 1.75 << 20 << QPoint(60, 769) << none << 0;
        QTest::newRow("125 %, a cell's last device pixel") << 1.25 << 20 << QPoint(24, 24) << QPoint(0, 0) << -1;
        QTest::newRow("125 %, the next cell's first") << 1.25 << 20 << QPoint(25, 25) << QPoint(1, 1) << -1;
        QTest::newRow("125 %, last row, slot 0's last column") << 1.25 << 20 << QPoint(49, 549) << none << 0;
        QTest::newRow("125 %, last row, slot 1's first column") << 1.25 << 20 << QPoint(50, 549) << none << 1;
        QTest::newRow("150 % at 40, last device column") << 1.5 << 40 << QPoint(1679, 100) << QPoint(27, 1) << -1;
        QTest::newRow("200 % at 40, last device row") << 2.0 << 40 << QPoint(279, 1759) << none << 1;
    }
    void press_at_device_point()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, c);
        QFETCH(QPoint, device);
        QFETCH(QPoint, cell);
        QFETCH(int, slot);
        prefs::set_cell_size(c);
        const auto window = _window(ratio, _solid);
        QVERIFY(window);
        replace_level(create_grid());
        _click(*window, _board_origin(*window) + device);
        QCOMPARE(_changed(create_grid(), grid()), cell.x() < 0 ? QList<QPoint>{} : QList<QPoint>{cell});
        QCOMPARE(current_cell_type(), slot < 0 ? CellType::BAR : PLACEABLE_TYPES[slot]);
    }

    // A drag begun on the board's last device column, which the window
    // receives, goes on as any drag: every cell it passes is painted, and
    // releasing the button ends it, so that moving with the button held
    // after a palette press paints nothing.
    void drag_from_the_last_device_column()
    {
        const auto window = _window(2.0, _solid);
        QVERIFY(window);
        replace_level(create_grid());
        const QPoint origin = _board_origin(*window);
        const auto at = [&](int x, int y) { return origin + QPoint(x, y); };
        _device_event(*window, QEvent::MouseButtonPress, at(1119, 100), Qt::LeftButton);
        _device_event(*window, QEvent::MouseMove, at(1000, 100), Qt::LeftButton, Qt::NoButton);
        _device_event(*window, QEvent::MouseMove, at(1119, 140), Qt::LeftButton, Qt::NoButton);
        _device_event(*window, QEvent::MouseButtonRelease, at(1119, 140), Qt::NoButton);
        _device_event(*window, QEvent::MouseButtonPress, at(150, 860), Qt::LeftButton);
        _device_event(*window, QEvent::MouseMove, at(600, 300), Qt::LeftButton, Qt::NoButton);
        _device_event(*window, QEvent::MouseButtonRelease, at(600, 300), Qt::NoButton);
        QCOMPARE(current_cell_type(), CellType::CRATE);
        // (27, 2) pressed, (26, 2) and (25, 2) passed leftwards, then the
        // line back to (27, 3).
        QCOMPARE(_changed(create_grid(), grid()), (QList<QPoint>{{25, 2}, {26, 2}, {26, 3}, {27, 2}, {27, 3}}));
    }
};

QTEST_MAIN(TestBoardScales)
#include "test_board_scales.moc"
