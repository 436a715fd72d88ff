// Whether the editor finds a display before it starts Qt: the platform the
// user asked for (Qt's -platform option before QT_QPA_PLATFORM), and a
// Wayland compositor found where Wayland clients look for one, or a running
// X server. A listening socket stands in for the compositor (connecting is all
// the check does), Xvfb for the X server.

#include "display_check.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

namespace {

// Everything the check reads, cleared before each case.
const char *const DISPLAY_VARIABLES[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                         "XDG_RUNTIME_DIR"};

QString _no_session(const QString &why)
{
    return QStringLiteral("the editor needs a graphical session, and ") + why
        + QStringLiteral("; run it from a desktop session, or under a virtual display: xvfb-run -a razirava");
}

// What the check says to the editor started with `arguments`, passed as
// main() gets them: the program, its arguments, a null pointer.
QString _missing_display(const QStringList &arguments)
{
    QByteArrayList bytes{"razirava"};
    for (const QString &argument : arguments)
        bytes << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return ow::missing_display(int(bytes.size()), argv.data());
}

} // namespace

class TestDisplayCheck : public QObject
{
    Q_OBJECT
private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> _saved;

private Q_SLOTS:
    void init()
    {
        for (const char *name : DISPLAY_VARIABLES) {
            _saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qunsetenv(name);
        }
    }

    void cleanup()
    {
        for (const auto &[name, value] : _saved)
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        _saved.clear();
    }

    // `environment` holds NAME=value, with {dir} for a private folder in which
    // a compositor listens on `socket` (none when empty). `why` is empty when
    // the check leaves the decision to Qt.
    void finds_the_display_asked_for_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("socket");
        QTest::addColumn<QString>("why");
        const QString unset = QStringLiteral("DISPLAY and WAYLAND_DISPLAY are unset");
        const auto row = [](const char *name, QStringList arguments, QStringList environment,
                            const char *socket) -> QTestData & {
            return QTest::newRow(name) << arguments << environment << QString::fromLatin1(socket);
        };

        // The command line wins over the environment, and only the option's
        // own value names the platform.
        row("-platform offscreen over QT_QPA_PLATFORM=xcb", {"-platform", "offscreen"}, {"QT_QPA_PLATFORM=xcb"}, "")
            << QString();
        row("--platform offscreen over QT_QPA_PLATFORM=xcb", {"--platform", "offscreen"}, {"QT_QPA_PLATFORM=xcb"}, "")
            << QString();
        row("-platform xcb over QT_QPA_PLATFORM=offscreen", {"-platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, "")
            << unset;
        row("-platform xcb, then other options", {"-platform", "xcb", "-style", "fusion"},
            {"QT_QPA_PLATFORM=offscreen"}, "")
            << unset;
        // Qt tries the platforms of a list in turn.
        row("unreachable X11, then offscreen", {}, {"QT_QPA_PLATFORM=xcb;offscreen", "DISPLAY=:4095"}, "") << QString();

        // Started from cron or over ssh: no session's folder, no display.
        row("nothing set at all", {}, {}, "") << unset;
        row("WAYLAND_DISPLAY a name, no XDG_RUNTIME_DIR", {}, {"WAYLAND_DISPLAY=wayland-0"}, "")
            << QStringLiteral("the display wayland-0 cannot be reached");

        // A Wayland session: the compositor's socket where clients look.
        row("wayland-0 in XDG_RUNTIME_DIR", {}, {"XDG_RUNTIME_DIR={dir}"}, "wayland-0") << QString();
        row("WAYLAND_DISPLAY in XDG_RUNTIME_DIR", {}, {"XDG_RUNTIME_DIR={dir}", "WAYLAND_DISPLAY=wayland-7"},
            "wayland-7")
            << QString();
        row("WAYLAND_DISPLAY a full path, no XDG_RUNTIME_DIR", {}, {"WAYLAND_DISPLAY={dir}/compositor"}, "compositor")
            << QString();
        row("QT_QPA_PLATFORM=wayland", {}, {"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR={dir}"}, "wayland-0")
            << QString();
        row("WAYLAND_DISPLAY names no socket", {}, {"XDG_RUNTIME_DIR={dir}", "WAYLAND_DISPLAY=wayland-9"}, "wayland-0")
            << QStringLiteral("the display wayland-9 cannot be reached");
        // A compositor is no use to a user who asked for X11.
        row("-platform xcb in a Wayland session", {"-platform", "xcb"}, {"XDG_RUNTIME_DIR={dir}"}, "wayland-0")
            << unset;
    }

    void finds_the_display_asked_for()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("Windows and macOS always have their own display");
#endif
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, socket);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QLocalServer compositor;
        if (!socket.isEmpty() && !compositor.listen(dir.filePath(socket)))
            QSKIP(qPrintable(
                QStringLiteral("no socket can be made in %1: %2").arg(dir.path(), compositor.errorString())));
        for (QString setting : environment) {
            setting.replace(QStringLiteral("{dir}"), dir.path());
            const qsizetype equals = setting.indexOf(QLatin1Char('='));
            qputenv(setting.left(equals).toLocal8Bit().constData(), setting.mid(equals + 1).toLocal8Bit());
        }
        QCOMPARE(_missing_display(arguments), why.isEmpty() ? QString() : _no_session(why));
    }

    // A running X server named by DISPLAY: the check leaves the start to Qt,
    // however the platform is left or asked for. Xvfb stands in for the
    // user's desktop.
    void finds_a_running_x_server_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: unset
        QTest::newRow("platform unset") << QStringList() << QString();
        QTest::newRow("QT_QPA_PLATFORM=xcb") << QStringList() << QStringLiteral("xcb");
        QTest::newRow("-platform xcb") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << QString();
    }

    void finds_a_running_x_server()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("Windows and macOS always have their own display");
#endif
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        // Xvfb picks a free display itself and writes its number once it
        // accepts clients; it removes its socket again when terminated.
        QProcess server;
        server.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("64x64x24")});
        QVERIFY(server.waitForStarted());
        // A limit against a server that never starts, not a speed requirement.
        const QDeadlineTimer limit(60000);
        while (!server.canReadLine() && server.state() == QProcess::Running && !limit.hasExpired())
            server.waitForReadyRead(int(qMax<qint64>(1, limit.remainingTime())));
        const QByteArray number = server.readLine().trimmed();
        if (number.isEmpty()) {
            server.kill();
            server.waitForFinished();
            QFAIL(qPrintable(QStringLiteral("Xvfb did not start: ")
                             + QString::fromLocal8Bit(server.readAllStandardError())));
        }
        qputenv("DISPLAY", ":" + number);
        if (!platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());
        const QString missing = _missing_display(arguments);
        server.terminate();
        QVERIFY(server.waitForFinished(60000));
        QCOMPARE(missing, QString());
    }
};

QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "test_display_check.moc"
