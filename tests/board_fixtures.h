#pragma once
// The board under test: pictures of our own for it, its pixels as drawn, and
// the mouse as the toolkit delivers it.

#include "board_geometry.h"
#include "cell_types.h"
#include "level_state.h"
#include "prefs.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <utility>

const QColor BLUE(83, 157, 208);
const QColor BLACK(0, 0, 0);
const QColor RED(200, 0, 0);
const QColor TAN(230, 204, 179);
// Painted under the board so that pixels it leaves alone can be told apart.
const QColor UNTOUCHED(1, 2, 3);

// An empty level but for the given cells.
inline void load_cells(const QList<std::pair<QPoint, ow::CellType>> &cells)
{
    ow::Grid g = ow::create_grid();
    for (const auto &[cell, ct] : cells)
        g[cell.x()][cell.y()] = ct;
    ow::replace_level(g);
}

// The key colour each test picture shows in its top-left pixel, one per type.
inline QColor key_colour(ow::CellType ct)
{
    const int i = static_cast<int>(ct);
    return QColor(40 + i * 11, 250 - i * 13, 30 + (i * 37) % 200);
}

// Test pictures of our own: opaque, transparent and half-transparent pixels
// in a pattern that differs per type, so any wrong sampling shows. Some are
// bigger than 20 x 20 (only the top-left part may show) or smaller.
inline void write_pictures(const QString &dir, const QSet<ow::CellType> &left_out = {})
{
    using ow::CellType;
    using ow::NATIVE_CELL_SIZE;
    for (const auto &[ct, name] : ow::CELL_IMAGE) {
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
        picture.setPixelColor(0, 0, key_colour(ct));
        QVERIFY(picture.save(QDir(dir).filePath(QString::fromLatin1(name))));
    }
}

// The board as it would appear on a screen of the given device pixel ratio.
inline QImage render_board(QWidget &widget, qreal ratio = 1)
{
    QImage image(widget.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(UNTOUCHED);
    // No window background: the gap must show what lies under the board.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

inline void send_mouse(QWidget &widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

inline void press(QWidget &w, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons held = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseButtonPress, pos, button, held | button);
}

// Movement with a button held, as the toolkit delivers it while dragging.
inline void move_held(QWidget &w, QPoint pos, Qt::MouseButtons held = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}

inline void release(QWidget &w, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::MouseButtons held = Qt::NoButton)
{
    send_mouse(w, QEvent::MouseButtonRelease, pos, button, held);
}

// The middle of cell (x, y) at cell size c.
inline QPoint centre(int x, int y, int c = ow::DEFAULT_CELL_SIZE)
{
    return QPoint(x * c + c / 2, y * c + c / 2);
}

// Pointer positions of a slow drag: a few inside each cell, from one cell to the next.
inline void drag_along_row(QWidget &w, int from_x, int to_x, int y)
{
    const int step = from_x <= to_x ? 1 : -1;
    for (int x = from_x; x != to_x + step; x += step) {
        move_held(w, centre(x, y) - QPoint(3, 0));
        move_held(w, centre(x, y));
        move_held(w, centre(x, y) + QPoint(3, 2));
    }
}

// A press on the centre of the first cell, then one movement event onto the
// centre of each following cell, however far apart, then the release.
inline void drag_through(QWidget &w, const QList<QPoint> &cells, int c = ow::DEFAULT_CELL_SIZE)
{
    press(w, centre(cells.first().x(), cells.first().y(), c));
    for (qsizetype i = 1; i < cells.size(); ++i)
        move_held(w, centre(cells[i].x(), cells[i].y(), c));
    release(w, centre(cells.last().x(), cells.last().y(), c));
}

// A window that holds a board and counts the mouse events it gets itself.
class CountingWindow : public QWidget
{
public:
    QList<QEvent::Type> received;

protected:
    void mousePressEvent(QMouseEvent *event) override { received << event->type(); }
    void mouseMoveEvent(QMouseEvent *event) override { received << event->type(); }
    void mouseReleaseEvent(QMouseEvent *event) override { received << event->type(); }
};

// Folders of test pictures for boards, a settings store, and a count of the
// edits the level state reports. A test class inherits it next to QObject
// and calls its set-up from its own initTestCase(), init() and cleanup().
class BoardFixture
{
protected:
    QTemporaryDir _dir;
    QString _pictures;    // every picture
    QString _no_crate;    // every picture but the crate's
    QString _no_pictures; // an empty folder
    int _modified = 0;

    QString _missing() const { return _dir.filePath(QStringLiteral("no-such-folder")); }

    void _init_pictures()
    {
        QVERIFY(_dir.isValid());
        ow::prefs::init(_dir.filePath(QStringLiteral("settings.ini")));
        QDir base(_dir.path());
        for (const char *name : {"pictures", "no-crate", "empty"})
            QVERIFY(base.mkdir(QString::fromLatin1(name)));
        _pictures = base.filePath(QStringLiteral("pictures"));
        _no_crate = base.filePath(QStringLiteral("no-crate"));
        _no_pictures = base.filePath(QStringLiteral("empty"));
        write_pictures(_pictures);
        write_pictures(_no_crate, {ow::CellType::CRATE});
    }

    // A fresh starting level at the default size, the bar selected.
    void _init_board()
    {
        ow::prefs::set_cell_size(ow::DEFAULT_CELL_SIZE);
        ow::init_grid();
        ow::set_current_cell_type(ow::CellType::BAR);
        _modified = 0;
        ow::set_on_modified([this] { ++_modified; });
    }

    void _cleanup_board() { ow::set_on_modified(nullptr); }
};
