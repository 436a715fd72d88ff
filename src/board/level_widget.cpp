#include "level_widget.h"

#include "board_geometry.h"
#include "board_painter.h"
#include "level_state.h"
#include "prefs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include <cmath>

namespace ow {

namespace {

// Where the pointer of an event that `receiver` got lies in its window, in
// logical pixels and unrounded. The event's local position is rounded to
// whole logical pixels; its window position keeps the fraction, which on a
// dense screen tells which device pixel is under the pointer. An event made
// by hand may carry its local position as its window position: then the
// local one is all there is.
QPointF _pointer_in_window(const QWidget &receiver, const QMouseEvent &event)
{
    const QPointF rounded = event.position() + QPointF(receiver.mapTo(receiver.window(), QPoint(0, 0)));
    const QPointF unrounded = event.scenePosition();
    if (std::abs(unrounded.x() - rounded.x()) <= 0.5 && std::abs(unrounded.y() - rounded.y()) <= 0.5)
        return unrounded;
    return rounded;
}

} // namespace

LevelWidget::LevelWidget(const QString &images_dir, QWidget *parent) : QWidget(parent)
{
    _load_images(images_dir);
    set_cell_size(prefs::get_cell_size());
    setFocusPolicy(Qt::StrongFocus);
    _level_observer = add_level_observer([this] { update(); });
}

LevelWidget::~LevelWidget()
{
    remove_level_observer(_level_observer);
}

void LevelWidget::_load_images(const QString &images_dir)
{
    _tiles.load(images_dir);
    update();
}

void LevelWidget::set_cell_size(int c)
{
    _cell_size = c;
    // An unusable size gives 0 x 0: no paint and no mouse input reach the
    // board until Toggle Editor Size gives it a real one.
    const QSize size = board_size(c);
    setMinimumSize(size);
    setFixedSize(size);
    update();
}

void LevelWidget::paintEvent(QPaintEvent *)
{
    if (_first_paint) {
        _first_paint = false;
        if (!has_grid())
            init_grid();
    }
    // Checked again although an unusable size leaves the board 0 x 0: a
    // paint must never divide by it or draw a board of that size.
    if (!is_usable_cell_size(_cell_size))
        return;
    QPainter p(this);
    paint_board(p, BoardScene{grid(), _cell_size, true, current_cell_type()}, _tiles);
}

void LevelWidget::mousePressEvent(QMouseEvent *event)
{
    // A press with no other button held means every earlier button is up,
    // even when the board never saw its release: a menu or a modal box
    // opened from the keyboard mid-drag takes the release. That drag is
    // over, whatever this press goes on to do. A press while another button
    // is still held leaves a drag really under way alone.
    if ((event->buttons() & ~event->button()) == Qt::NoButton)
        _drag_enabled = false;
    // Any button: the board does not tell them apart.
    const int c = _cell_size;
    if (!is_usable_cell_size(c))
        return;
    const QPoint pos = _board_pixel_at(_pointer_in_window(*this, *event));
    // On a dense screen the rounding that picks the widget under a press can
    // hand the board a device pixel of the widget above it, which shows no
    // part of the board.
    if (!rect().contains(pos)) {
        event->ignore();
        return;
    }

    switch (press_target(pos.y(), c)) {
    case PressTarget::PALETTE: {
        // Selection only: no edit, no hook, and a drag under way goes on
        // with its own type.
        const int k = palette_slot_at(pos.x(), c);
        if (k >= 0)
            set_current_cell_type(PLACEABLE_TYPES[k]);
        return;
    }
    case PressTarget::NOTHING:
        return;
    case PressTarget::GRID:
        break;
    }

    const QPoint cell = cell_at_pixel(pos, c);
    // The bear and the door move only by being placed elsewhere.
    if (is_singleton(cell_at(cell.x(), cell.y())))
        return;
    _drag_enabled = true;
    _last_x = cell.x();
    _last_y = cell.y();
    _drag_type = toggle_grid_entry(cell.x(), cell.y());
    // Also when a limit refused the change: the press still counts as an edit.
    notify_modified();
}

void LevelWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!_drag_enabled)
        return;
    const int c = _cell_size;
    if (!is_usable_cell_size(c))
        return;
    const QPoint cell = cell_at_pixel(_board_pixel_at(_pointer_in_window(*this, *event)), c);
    // A fast pointer skips cells between two movement events: paint every
    // cell on the line from the last one visited, in order, each as a step
    // of its own so the level server never sees half a step. Within the same
    // cell the line is empty: a cell is painted at most once while the pointer
    // stays in it.
    for (const QPoint &step : cells_between(QPoint(_last_x, _last_y), cell))
        _drag_into(step.x(), step.y());
}

QPoint LevelWidget::_board_pixel_at(QPointF pos) const
{
    return board_pixel_at(pos, mapTo(window(), QPoint(0, 0)), devicePixelRatioF());
}

void LevelWidget::take_edge_presses_from_window()
{
    if (_edge_window)
        _edge_window->removeEventFilter(this);
    _edge_window = window() != this ? window() : nullptr;
    if (_edge_window)
        _edge_window->installEventFilter(this);
}

bool LevelWidget::eventFilter(QObject *watched, QEvent *event)
{
    // While one is passed on: a press the board leaves goes on to its
    // parent, the window, and must not come back.
    if (watched != _edge_window || _passing_on)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (!press && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF at = _pointer_in_window(*_edge_window, *mouse);
    if (press) {
        // Only what lies on the board: the rest of the window keeps its own.
        if (!isVisible() || !is_usable_cell_size(_cell_size) || !rect().contains(_board_pixel_at(at)))
            return false;
        _taking_edge_drag = true;
    } else if (!_taking_edge_drag) {
        return false;
    } else if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) {
        _taking_edge_drag = false;
    }
    // The window holds the pointer until the last button is up, so the
    // movements and releases of a drag begun here arrive here too.
    QMouseEvent passed(type, mapFrom(_edge_window, at), at, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                       mouse->modifiers(), mouse->pointingDevice());
    const QScopedValueRollback<bool> passing(_passing_on, true);
    QCoreApplication::sendEvent(this, &passed);
    return true;
}

void LevelWidget::_drag_into(int x, int y)
{
    switch (paint_drag_cell(x, y, _drag_type)) {
    case DragStep::BLOCKED:
        // The bear or the door: not visited, so the next cell is tried afresh.
        return;
    case DragStep::REFUSED:
        // Visited all the same: moving within it does not try it again.
        _last_x = x;
        _last_y = y;
        return;
    case DragStep::PAINTED:
        _last_x = x;
        _last_y = y;
        notify_modified();
        return;
    }
}

void LevelWidget::mouseReleaseEvent(QMouseEvent *)
{
    // Any button ends the drag, even while another is still held.
    _drag_enabled = false;
}

bool LevelWidget::event(QEvent *event)
{
    // A modal box now takes every mouse event of this window, the release
    // of the button that drags included; once it closes, the board is not
    // told whether that button is still down. Widgets get no event for a lost
    // mouse grab (only graphics-scene items do), and a menu that opens
    // mid-drag hands the mouse back while the button may still be held, so
    // this is the one loss for good that the board hears of.
    if (event->type() == QEvent::WindowBlocked)
        _drag_enabled = false;
    return QWidget::event(event);
}

void LevelWidget::keyPressEvent(QKeyEvent *event)
{
    // Consumed: keys mean nothing on the board, and must not reach the window.
    event->accept();
}

} // namespace ow
