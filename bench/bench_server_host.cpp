// Runs the editor's main window, with its level server, for the server
// benchmark (bench/server/run.sh): serves on the port given until a stop file
// appears, and meanwhile measures how late a timer on the GUI thread fires,
// which shows whether serving under load ever holds up the editor.
//
//   bench_server_host PORT STOP_FILE

#include "main_window.h"
#include "prefs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PORT STOP_FILE\n", argv[0]);
        return 2;
    }
    const auto port = static_cast<quint16>(std::atoi(argv[1]));
    const QString stop_file = QString::fromLocal8Bit(argv[2]);

    // Never the user's own settings.
    QTemporaryDir settings_dir;
    ow::prefs::init(settings_dir.filePath(QStringLiteral("settings.ini")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ow::MainWindow window(nullptr, port);
    window.show();

    constexpr int tick_ms = 5;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst_late_ms = 0;
    long ticks = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst_late_ms = std::max(worst_late_ms, now - last - tick_ms);
        last = now;
        ++ticks;
        if (ticks % 20 == 0 && QFile::exists(stop_file))
            QApplication::quit();
    });
    tick.start(tick_ms);
    const int code = QApplication::exec();
    std::printf("GUI thread: %ld timer ticks of %d ms over %.1f s, latest by %lld ms\n", ticks, tick_ms,
                clock.elapsed() / 1000.0, static_cast<long long>(worst_late_ms));
    return code;
}
