// The editor's entry point: the process made safe to write files, then
// preferences, then the level, then Qt.

#include "display_check.h"
#include "main_window.h"
#include "level_state.h"
#include "prefs.h"
#include "process_setup.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before anything opens a file: the settings store is the first.
    ow::open_standard_streams();
    // Before preferences, the server or anything else is set up: without a
    // display Qt would abort the process with a core dump.
    if (const QString missing = ow::missing_display(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "razirava: %s\n", missing.toLocal8Bit().constData());
        return 1;
    }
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
