#include "level_server.h"

#include "handler.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <future>

namespace ow {

namespace {

// Connections waiting while one is served queue in the system's listen
// queue, not in Qt's: Qt takes one at a time.
constexpr int LISTEN_BACKLOG = 5;

// The serving loop on a QThread of its own. The listening socket is made on
// that thread, so Qt never touches it from the GUI thread; starting waits
// only for the bind, never for a client.
class ThreadedLevelServer final : public LevelServer
{
public:
    explicit ThreadedLevelServer(const ServerTimeouts &timeouts)
        : _timeouts(timeouts)
    {
    }
    ~ThreadedLevelServer() override { shutdown(); }

    // Binds and starts serving; returns why it could not, or an empty text.
    QString start(quint16 port);
    void shutdown() override;
    quint16 port() const override { return _port; }

private:
    void _run(quint16 port, std::promise<QString> &bound);

    const ServerTimeouts _timeouts;
    std::atomic<bool> _stopping{false};
    quint16 _port = 0;
    std::unique_ptr<QThread> _thread;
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
    std::promise<QString> bound;
    std::future<QString> result = bound.get_future();
    _thread.reset(QThread::create([this, port, &bound] { _run(port, bound); }));
    _thread->start();
    const QString error = result.get();
    if (!error.isEmpty()) {
        _thread->wait();
        _thread.reset();
    }
    return error;
}

void ThreadedLevelServer::_run(quint16 port, std::promise<QString> &bound)
{
    QTcpServer server;
    // On Unix QTcpServer sets SO_REUSEADDR itself, so a restart binds while
    // the last run's connections sit in TIME_WAIT, yet a live listener on the
    // port still makes listen() fail. On Windows Qt binds with
    // SO_EXCLUSIVEADDRUSE, which gives the same two guarantees.
    server.setListenBacklogSize(LISTEN_BACKLOG);
    server.setMaxPendingConnections(1);
    if (!server.listen(QHostAddress::AnyIPv4, port)) {
        const QString error = server.errorString();
        bound.set_value(error.isEmpty() ? QStringLiteral("Unknown error") : error);
        return;
    }
    _port = server.serverPort();
    bound.set_value(QString()); // `bound` is gone from here on

    const int slice = static_cast<int>(_timeouts.wait_slice.count());
    while (!_stopping.load()) {
        bool timed_out = false;
        if (!server.waitForNewConnection(slice, &timed_out) || !server.hasPendingConnections()) {
            // A failed accept (out of descriptors, say) would come back at
            // once; pausing a slice keeps it from spinning.
            if (!timed_out)
                QThread::msleep(static_cast<unsigned long>(slice));
            continue;
        }
        const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        Handler(*socket, _timeouts, _stopping).handle();
    }
}

void ThreadedLevelServer::shutdown()
{
    if (!_thread)
        return;
    _stopping.store(true);
    _thread->wait();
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
