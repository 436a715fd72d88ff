#pragma once
// The board: draws the level as a grid of tile pictures with the palette of
// placeable types below it, and turns mouse presses and drags into edits of
// the level state. A press in the palette selects the type to place; a press
// on the grid toggles a cell and starts a drag that paints every cell the
// pointer enters until any button is released.

#include "cell_types.h"

#include <QString>
#include <QWidget>

class QPainter;

class LevelWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LevelWidget(const QString &images_dir, QWidget *parent = nullptr);

    // Replaces the process-wide table of tile pictures with those in images_dir.
    static void _load_images(const QString &images_dir);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Swallows every key: the board has the focus but no keyboard commands.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Read afresh every time: the Edit menu changes it behind the board's back.
    static int _get_cell_size();
    static void _paint_key_area(QPainter &p, int cell);

    bool _first_paint = true;
    bool _drag_enabled = false;
    ow::CellType _drag_type = ow::CellType::EMPTY;
    int _last_x = 0;
    int _last_y = 0;
};
