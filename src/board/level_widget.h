#pragma once
// The board: draws the level as a grid of tile pictures with the palette of
// placeable types below it, and turns mouse presses and drags into edits of
// the level state. A press in the palette selects the type to place; a press
// on the grid toggles a cell and starts a drag that paints every cell the
// pointer passes over until any button is released (or a modal box takes the
// mouse, or a later press shows that the release went elsewhere).
//
// The board repaints itself whenever the level state says it changed, so no
// command has to ask it to.
//
// The board keeps its own cell size, the one it was built with or last given,
// for its size, its drawing and its mouse handling alike: the stored
// preference can change under it when another editor sharing the store
// toggles its size.

#include "cell_types.h"
#include "level_state.h"
#include "tile_set.h"

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ow {

class LevelWidget : public QWidget
{
    Q_OBJECT
public:
    // Takes its cell size from the preferences.
    explicit LevelWidget(const QString &images_dir, QWidget *parent = nullptr);
    ~LevelWidget() override;

    int cell_size() const { return _cell_size; }
    // Draws and reads the mouse at cell size c from now on, and takes the
    // fixed size that goes with it (0 x 0 for a size that is not usable).
    void set_cell_size(int c);

    // Replaces the board's tile pictures with those in images_dir.
    void _load_images(const QString &images_dir);
    const TileSet &tiles() const { return _tiles; }

    // Passes on to the board the presses, and the drags they start, that
    // the board's window receives on the board's last device column or row.
    // On a dense screen the toolkit picks the widget under a press by its
    // position rounded to whole logical pixels, which puts those device
    // pixels past the board's edge, where only the window itself lies.
    void take_edge_presses_from_window();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Ends a drag when a modal box takes the mouse from the board's window.
    bool event(QEvent *event) override;
    // Swallows every key: the board has the focus but no keyboard commands.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The board pixel under the pointer at window position pos (unrounded).
    QPoint _board_pixel_at(QPointF pos) const;
    // One step of a drag into the cell (x, y), with the rules of a step.
    void _drag_into(int x, int y);

    TileSet _tiles;
    LevelObserverId _level_observer = 0;
    int _cell_size = 0;
    bool _first_paint = true;
    bool _drag_enabled = false;
    CellType _drag_type = CellType::EMPTY;
    int _last_x = 0;
    int _last_y = 0;
    QPointer<QWidget> _edge_window; // whose edge presses the board takes
    bool _taking_edge_drag = false; // a press taken from it is still held
    bool _passing_on = false;       // an event taken from it is being handled
};

} // namespace ow
