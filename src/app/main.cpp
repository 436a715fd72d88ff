// The editor's entry point: preferences first, then the level, then Qt.

#include "main_window.h"
#include "level_state.h"
#include "prefs.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    ow::prefs::init();
    ow::init_grid();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrawick Level Editor"));
    // Every size the desktop may ask for, so none is scaled from a blurry one.
    QIcon icon;
    for (const int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/razirava-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    ow::MainWindow window;
    window.show();
    return QApplication::exec();
}
