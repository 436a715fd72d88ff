// Reads the X display the end-to-end tests run on: prints the colour of one
// screen pixel, or saves the whole screen as a PNG.
//   screen_probe pixel X Y      -> "#rrggbb"
//   screen_probe save FILE.png

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || args.size() < 3)
        return 2;
    const QImage shot = screen->grabWindow(0).toImage();
    if (args[1] == QLatin1String("save"))
        return shot.save(args[2]) ? 0 : 1;
    if (args[1] == QLatin1String("pixel") && args.size() == 4) {
        const QPoint at(args[2].toInt(), args[3].toInt());
        if (!shot.rect().contains(at))
            return 1;
        std::printf("%s\n", qPrintable(shot.pixelColor(at).name()));
        return 0;
    }
    return 2;
}
