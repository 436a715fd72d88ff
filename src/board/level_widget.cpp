#include "level_widget.h"

#include "prefs.h"
#include "cell_types.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

LevelWidget::LevelWidget(const QString &images_dir, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(images_dir);
    const int c = std::max(0, prefs::get_cell_size());
    setMinimumSize(ow::GRID_WIDTH * c, (ow::GRID_HEIGHT + 3) * c);
    setFixedSize(ow::GRID_WIDTH * c, (ow::GRID_HEIGHT + 3) * c);
    setFocusPolicy(Qt::StrongFocus);
}

void LevelWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int c = prefs::get_cell_size();
    p.fillRect(0, 0, ow::GRID_WIDTH * c, ow::GRID_HEIGHT * c, QColor(83, 157, 208));
}

void LevelWidget::keyPressEvent(QKeyEvent *)
{
}
