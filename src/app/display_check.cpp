#include "display_check.h"

#include <QByteArray>
#include <QList>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define RAZIRAVA_CHECKS_DISPLAY
#include <dlfcn.h>
#endif

namespace ow {

#ifdef RAZIRAVA_CHECKS_DISPLAY

namespace {

// The platforms asked for, in Qt's order: its -platform option, else
// QT_QPA_PLATFORM; a list separated by ';', each name possibly followed by
// ':' and its options. Empty when neither names one.
QList<QByteArray> _platforms_asked_for(int argc, char *argv[])
{
    QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            asked = argv[i + 1];
    }
    QList<QByteArray> names;
    for (const QByteArray &entry : asked.split(';'))
        if (const QByteArray name = entry.split(':').constFirst().trimmed(); !name.isEmpty())
            names << name;
    return names;
}

// Connects as a client the way the platform plugin would, through the same
// library (loaded here only for this; without it the plugin cannot work
// either), and disconnects again.
bool _connects(const char *library, const char *connect_name, const char *disconnect_name, bool with_screen_argument)
{
    void *handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    bool connected = false;
    void *const connect = ::dlsym(handle, connect_name);
    void *const disconnect = ::dlsym(handle, disconnect_name);
    if (connect && disconnect) {
        if (with_screen_argument) {
            // xcb_connect(display, screen) always gives a connection, which
            // says whether it failed.
            void *const has_error = ::dlsym(handle, "xcb_connection_has_error");
            if (has_error) {
                void *const connection = reinterpret_cast<void *(*)(const char *, int *)>(connect)(nullptr, nullptr);
                connected = reinterpret_cast<int (*)(void *)>(has_error)(connection) == 0;
                reinterpret_cast<void (*)(void *)>(disconnect)(connection);
            }
        } else if (void *const display = reinterpret_cast<void *(*)(const char *)>(connect)(nullptr)) {
            connected = true;
            reinterpret_cast<void (*)(void *)>(disconnect)(display);
        }
    }
    ::dlclose(handle);
    return connected;
}

// An X server named by DISPLAY that accepts us.
bool _x11_reachable()
{
    return !qgetenv("DISPLAY").isEmpty() && _connects("libxcb.so.1", "xcb_connect", "xcb_disconnect", true);
}

// A Wayland compositor: WAYLAND_DISPLAY (or its default, wayland-0) in
// XDG_RUNTIME_DIR, or a full path in WAYLAND_DISPLAY. A socket handed over in WAYLAND_SOCKET can be used only
// once, so it is left to Qt untouched.
bool _wayland_reachable()
{
    if (!qgetenv("WAYLAND_SOCKET").isEmpty())
        return true;
    // Without its folder only a full path can name the socket (and the
    // library would complain on standard error instead of just failing).
    if (qgetenv("XDG_RUNTIME_DIR").isEmpty() && !qgetenv("WAYLAND_DISPLAY").startsWith('/'))
        return false;
    return _connects("libwayland-client.so.0", "wl_display_connect", "wl_display_disconnect", false);
}

} // namespace

QString missing_display(int argc, char *argv[])
{
    QList<QByteArray> platforms = _platforms_asked_for(argc, argv);
    // Unless told, Qt takes Wayland in a Wayland session and X11 otherwise.
    if (platforms.isEmpty())
        platforms = {"wayland", "xcb"};
    for (const QByteArray &platform : platforms) {
        if (platform == "xcb") {
            if (_x11_reachable())
                return {};
        } else if (platform.startsWith("wayland")) {
            if (_wayland_reachable())
                return {};
        } else {
            return {};
        }
    }
    const QByteArray named = qgetenv("DISPLAY").isEmpty() ? qgetenv("WAYLAND_DISPLAY") : qgetenv("DISPLAY");
    const QString why = named.isEmpty()
        ? QStringLiteral("DISPLAY and WAYLAND_DISPLAY are unset")
        : QStringLiteral("the display %1 cannot be reached").arg(QString::fromLocal8Bit(named));
    return QStringLiteral(
               "the editor needs a graphical session, and %1; run it from a desktop session, "
               "or under a virtual display: xvfb-run -a razirava")
        .arg(why);
}

#else

QString missing_display(int, char *[])
{
    return {};
}

#endif

} // namespace ow
