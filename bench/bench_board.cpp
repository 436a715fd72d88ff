// How long the board takes to paint a full level, and to show one step of a
// drag, at both cell sizes the editor offers. A drag repaints the whole board
// for every cell it paints, so the full paint is what a fast drag waits on.

#include "level_widget.h"

#include "board_geometry.h"
#include "level_fixtures.h"
#include "level_state.h"
#include "prefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

QPoint _centre(int x, int y, int c)
{
    return QPoint(x * c + c / 2, y * c + c / 2);
}

void _send_mouse(QWidget &widget, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), button, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

class BenchBoard : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;

    static void add_sizes()
    {
        QTest::addColumn<int>("c");
        QTest::newRow("c=20") << ow::DEFAULT_CELL_SIZE;
        QTest::newRow("c=40") << ow::BIG_CELL_SIZE;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        ow::prefs::init(_dir.filePath(QStringLiteral("settings.ini")));
        if (QDir(QStringLiteral(IMAGES_DIR)).entryList({QStringLiteral("*.png")}).size() < 17)
            qWarning("Fewer than 17 tile pictures in %s: the figures leave tiles out", IMAGES_DIR);
    }

    void full_paint_data() { add_sizes(); }
    // One whole paint of a shown board into its backing store.
    void full_paint()
    {
        QFETCH(int, c);
        ow::prefs::set_cell_size(c);
        ow::replace_level(every_type_grid());
        ow::LevelWidget board(QStringLiteral(IMAGES_DIR));
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        board.repaint(); // the first paint makes the scaled tiles for this size
        QBENCHMARK {
            board.repaint();
        }
    }

    void drag_step_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("far_x");
        QTest::newRow("c=20") << ow::DEFAULT_CELL_SIZE << 2;
        QTest::newRow("c=40") << ow::BIG_CELL_SIZE << 2;
        // A fast flick: one movement event 26 cells away, every cell on the
        // line painted as a step of its own.
        QTest::newRow("c=20 flick") << ow::DEFAULT_CELL_SIZE << 27;
        QTest::newRow("c=40 flick") << ow::BIG_CELL_SIZE << 27;
    }
    // A movement into a new cell (or across a row), the cells painted, and
    // the board repainted.
    void drag_step()
    {
        QFETCH(int, c);
        QFETCH(int, far_x);
        ow::prefs::set_cell_size(c);
        ow::replace_level(every_type_grid());
        ow::set_current_cell_type(ow::CellType::ERASER);
        ow::LevelWidget board(QStringLiteral(IMAGES_DIR));
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        // The eraser's drag never hits a limit, so every step paints.
        _send_mouse(board, QEvent::MouseButtonPress, _centre(1, 1, c), Qt::LeftButton);
        board.repaint();
        int x = 1;
        QBENCHMARK {
            x = x == 1 ? far_x : 1;
            _send_mouse(board, QEvent::MouseMove, _centre(x, 1, c), Qt::NoButton);
            board.repaint();
        }
        QCOMPARE(ow::cell_at(far_x, 1), ow::CellType::EMPTY);
    }

    void direct_scaling_data() { add_sizes(); }
    // For comparison: the 532 tiles alone, each scaled from its picture as it
    // is drawn, which is what the board avoids by scaling once per size.
    void direct_scaling()
    {
        QFETCH(int, c);
        const QPixmap brick(QDir(QStringLiteral(IMAGES_DIR)).filePath(QStringLiteral("Brick.png")));
        QImage target(ow::board_size(c), QImage::Format_ARGB32_Premultiplied);
        const QRect native(0, 0, ow::NATIVE_CELL_SIZE, ow::NATIVE_CELL_SIZE);
        QBENCHMARK {
            QPainter p(&target);
            for (int y = 0; y < ow::GRID_HEIGHT; ++y)
                for (int x = 0; x < ow::GRID_WIDTH; ++x)
                    p.drawPixmap(QRect(x * c, y * c, c, c), brick, native);
        }
    }
};

QTEST_MAIN(BenchBoard)
#include "bench_board.moc"
