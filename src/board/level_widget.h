#pragma once
// The board: draws the level as a grid of tile pictures with the palette of
// placeable types below it, and turns mouse presses and drags into edits of
// the level state.

#include <QString>
#include <QWidget>

class LevelWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LevelWidget(const QString &images_dir, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
