#include "level_server.h"

#include "handler.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>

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
    void _run(quint16 port);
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
    _thread.reset(QThread::create([this, port] {
        _run(port);
        std::lock_guard lock(_bind_mutex);
        _exited = true;
    }));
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

void ThreadedLevelServer::_run(quint16 port)
{
    QTcpServer server;
    // Listen here, never through a proxy the system settings might name.
    server.setProxy(QNetworkProxy::NoProxy);
    // On Unix QTcpServer sets SO_REUSEADDR itself, so a restart binds while
    // the last run's connections sit in TIME_WAIT, yet a live listener on the
    // port still makes listen() fail. On Windows Qt sets no option at all:
    // a plain bind there already ignores TIME_WAIT and fails on a port that
    // another editor listens on (SO_REUSEADDR would let a second one in).
    server.setListenBacklogSize(LISTEN_BACKLOG);
    server.setMaxPendingConnections(1);
    if (!server.listen(QHostAddress::AnyIPv4, port)) {
        const QString error = server.errorString();
        _report_bind(error.isEmpty() ? QStringLiteral("Unknown error") : error);
        return;
    }
    _port = server.serverPort();
    _report_bind(QString());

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
