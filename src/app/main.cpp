// The editor's entry point: the process made safe to write files, then
// preferences, then the level, then Qt.

#include "main_window.h"
#include "level_state.h"
#include "prefs.h"
#include "process_setup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // Before anything opens a file: the settings store is the first.
    ow::open_standard_streams();
    // For the whole process rather than around each save: the settings
    // store writes files too, and the limit can be lowered from outside at
    // any moment (prlimit).
    ow::ignore_file_size_signal();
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
