// The floor any Qt Widgets program pays at start-up: a main window of the
// editor's size with a menu bar, and nothing else.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor Window"));
    for (const char *title : {"File", "Edit", "Test", "Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    auto *board = new QWidget(&window);
    board->setFixedSize(560, 440);
    window.setCentralWidget(board);
    window.adjustSize();
    window.show();
    return QApplication::exec();
}
