#include "level_server.h"

#include "handler.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>

#ifdef Q_OS_WIN
#include <winsock2.h>
#endif

namespace ow {

namespace {

// Connections waiting while one is served queue in the system's listen
// queue, not in Qt's: Qt takes one at a time.
constexpr int LISTEN_BACKLOG = 5;

#ifdef Q_OS_WIN
// Winsock must be started before a socket of our own is made; the count is
// Winsock's, so Qt's own start-up is not disturbed.
struct WinsockInUse {
    WinsockInUse()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockInUse() { WSACleanup(); }
    WinsockInUse(const WinsockInUse &) = delete;
    WinsockInUse &operator=(const WinsockInUse &) = delete;
};
#endif

// Binds the IPv4 wildcard address and listens; returns why it could not, or
// an empty text. A port another program listens on must make this fail, and
// a port whose last listener has just closed (its connections in TIME_WAIT)
// must not.
//
// On Unix QTcpServer::listen() sets SO_REUSEADDR itself, which gives exactly
// that: TIME_WAIT connections do not block the bind, a live listener does.
//
// On Windows QTcpServer::listen() sets no option, and a plain bind there
// already ignores TIME_WAIT; but it leaves the port open to another socket
// that asks for SO_REUSEADDR or binds a specific address, which would then
// take connections meant for us. Qt reaches for SO_EXCLUSIVEADDRUSE only in
// QAbstractSocket::bind() with BindMode DontShareAddress, which QTcpServer
// does not offer, so the listening socket is made here with that option and
// handed to Qt. (SO_REUSEADDR, which ReuseAddressHint would set, is what
// would let a second editor share the port on Windows.) An exclusive bind
// still ignores connections in TIME_WAIT; only a connection of an earlier
// run not yet closed on both sides would keep a restart from binding.
QString _listen(QTcpServer &server, quint16 port)
{
    const auto qt_error = [&server] {
        const QString text = server.errorString();
        return text.isEmpty() ? QStringLiteral("Unknown error") : text;
    };
#ifdef Q_OS_WIN
    const SOCKET s =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return qt_error_string(::WSAGetLastError());
    const BOOL exclusive = TRUE;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(INADDR_ANY);
    if (::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&exclusive), sizeof exclusive)
            != 0
        || ::bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(s, LISTEN_BACKLOG) != 0) {
        const int error = ::WSAGetLastError();
        ::closesocket(s);
        return qt_error_string(error);
    }
    if (!server.setSocketDescriptor(static_cast<qintptr>(s))) {
        ::closesocket(s);
        return qt_error();
    }
    return QString();
#else
    server.setListenBacklogSize(LISTEN_BACKLOG);
    if (!server.listen(QHostAddress::AnyIPv4, port))
        return qt_error();
    return QString();
#endif
}

// The serving loop on a QThread of its own. The listening socket is made on
// that thread, so Qt never touches it from the GUI thread; starting waits
// only for the bind, never for a client.
class ThreadedLevelServer final : public LevelServer
{
public:
    explicit ThreadedLevelServer(const ServerTimeouts &timeouts) : _timeouts(timeouts) {}
    ~ThreadedLevelServer() override { shutdown(); }

    // Binds and starts serving; returns why it could not, or an empty text.
    QString start(quint16 port);
    void shutdown() override;
    quint16 port() const override { return _port; }

private:
    // Runs _run() and, between bind and close, its own event loop.
    class Thread final : public QThread
    {
    public:
        Thread(ThreadedLevelServer &owner, quint16 port) : _owner(owner), _port(port) {}
        int serve() { return exec(); }

    private:
        void run() override { _owner._run(*this, _port); }
        ThreadedLevelServer &_owner;
        const quint16 _port;
    };

    void _run(Thread &thread, quint16 port);
    void _report_bind(const QString &error);
    void _join();

    const ServerTimeouts _timeouts;
    // The bind result, handed from the server thread to start(). A plain
    // mutex and condition, rather than a std::future, so ThreadSanitizer sees
    // the hand-over.
    std::mutex _bind_mutex;
    std::condition_variable _bind_done;
    std::optional<QString> _bind_error;
    // Set as the thread's last act, under _bind_mutex, and checked after
    // joining: QThread::wait() synchronises inside Qt, where ThreadSanitizer
    // cannot see it, and this makes the join visible to it.
    bool _exited = false;
    std::atomic<bool> _stopping{false};
    quint16 _port = 0;
    std::unique_ptr<Thread> _thread;
};

QString ThreadedLevelServer::start(quint16 port)
{
#ifdef Q_OS_UNIX
    // Writing to a connection the client has reset raises SIGPIPE, which by
    // default ends the process. Qt's socket code ignores it too, but only on
    // its first write ever; whatever has touched the signal since, a client
    // must never be able to close the editor.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    _thread = std::make_unique<Thread>(*this, port);
    _thread->start();
    QString error;
    {
        std::unique_lock lock(_bind_mutex);
        _bind_done.wait(lock, [this] { return _bind_error.has_value(); });
        error = *_bind_error;
    }
    if (!error.isEmpty())
        _join();
    return error;
}

void ThreadedLevelServer::_report_bind(const QString &error)
{
    std::lock_guard lock(_bind_mutex);
    _bind_error = error;
    _bind_done.notify_one();
}

void ThreadedLevelServer::_run(Thread &thread, quint16 port)
{
    {
#ifdef Q_OS_WIN
        const WinsockInUse winsock;
#endif
        QTcpServer server;
        // Listen here, never through a proxy the system settings might name.
        server.setProxy(QNetworkProxy::NoProxy);
        server.setMaxPendingConnections(1);
        const QString error = _listen(server, port);
        if (!error.isEmpty()) {
            _report_bind(error);
        } else {
            _port = server.serverPort();
            _report_bind(QString());

            // Between clients the thread sleeps in its event loop until a
            // connection arrives or shutdown() ends the loop: an idle editor
            // never wakes up. Each client is served to completion right here,
            // with bounded blocking waits, before the next is accepted.
            QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
                while (!_stopping.load() && server.hasPendingConnections()) {
                    const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                    Handler(*socket, _timeouts, _stopping).handle();
                }
            });
            // A failed accept (out of descriptors, say) pauses accepting;
            // try again a moment later rather than give up serving.
            QTimer retry;
            retry.setSingleShot(true);
            retry.setInterval(_timeouts.wait_slice);
            QObject::connect(&server, &QTcpServer::acceptError, &retry, qOverload<>(&QTimer::start));
            QObject::connect(&retry, &QTimer::timeout, &server, &QTcpServer::resumeAccepting);
            thread.serve();
        }
    }
    std::lock_guard lock(_bind_mutex);
    _exited = true;
}

void ThreadedLevelServer::shutdown()
{
    if (!_thread)
        return;
    _stopping.store(true);
    // Ends the event loop at once, or as soon as a client being served is
    // done; quit() before the loop has started makes it return at once.
    _thread->quit();
    _join();
}

void ThreadedLevelServer::_join()
{
    _thread->wait();
    std::lock_guard lock(_bind_mutex);
    Q_ASSERT(_exited);
    _thread.reset();
}

} // namespace

std::unique_ptr<LevelServer> _start_server(quint16 port)
{
    return _start_server(port, ServerTimeouts{});
}

std::unique_ptr<LevelServer> _start_server(quint16 port, const ServerTimeouts &timeouts)
{
    auto server = std::make_unique<ThreadedLevelServer>(timeouts);
    const QString error = server->start(port);
    if (!error.isEmpty()) {
        const QByteArray line = "Could not start HTTP server: " + error.toUtf8() + '\n';
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
        return nullptr;
    }
    return server;
}

} // namespace ow
