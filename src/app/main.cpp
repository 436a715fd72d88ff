// The editor's entry point: preferences first, then the level, then Qt.

#include "main_window.h"
#include "level_state.h"
#include "prefs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ow::prefs::init();
    ow::init_grid();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrawick Level Editor"));
    ow::MainWindow window;
    window.show();
    return QApplication::exec();
}
