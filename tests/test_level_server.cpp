// The level server as the tester app and hostile clients see it, over real
// sockets on 127.0.0.1. Every server here listens on a free port (port 0),
// and every wait is bounded.

#include "half_close.h"
#include "http_request.h"
#include "level_server.h"
#include "level_state.h"
#include "level_text.h"
#include "server_clients.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QMutex>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#endif

using namespace ow;
using namespace std::chrono_literals;

namespace {

// Short deadlines, so the tests that run into them finish quickly.
ServerTimeouts _quick_timeouts()
{
    ServerTimeouts t;
    t.head_deadline = 400ms;
    t.write_deadline = 400ms;
    t.wait_slice = 50ms;
    return t;
}

std::unique_ptr<LevelServer> _start(const ServerTimeouts &timeouts = _quick_timeouts())
{
    return _start_server(0, timeouts);
}

// A server held by `silent`, a client that connects and says nothing, so
// that the next client's request waits whole in the server's system until
// the test lets the silent one go. The head and lingering deadlines are far
// off: what a client then sees is the server's doing, not a deadline's.
std::unique_ptr<LevelServer> _start_held_by(QTcpSocket &silent)
{
    ServerTimeouts timeouts = _quick_timeouts();
    timeouts.head_deadline = 60s;
    timeouts.linger_deadline = 60s;
    auto server = _start(timeouts);
    if (server && !connect_to(silent, server->port()))
        return nullptr;
    return server;
}

// Reads until the server closes the connection, for at most `ms`.
QByteArray _read_to_end(QTcpSocket &socket, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray all;
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < ms) {
        socket.waitForReadyRead(50);
        all += socket.readAll();
    }
    return all + socket.readAll();
}

// One request on a connection of its own; the whole answer, or an empty one
// when the server closed without answering.
QByteArray _exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    if (!connect_to(socket, port))
        return "no connection";
    socket.write(request);
    const QByteArray reply = _read_to_end(socket);
    if (socket.state() != QAbstractSocket::UnconnectedState)
        return "not closed";
    return reply;
}

QByteArray _get_level(quint16 port)
{
    return _exchange(port, "GET /owlevel.txt HTTP/1.0\r\n\r\n");
}

struct Response {
    QByteArray status_line;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

Response _parse_response(const QByteArray &bytes)
{
    Response r;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return r;
    QList<QByteArray> lines = bytes.left(end + 2).split('\n');
    lines.removeLast(); // after the last CR LF
    for (const QByteArray &line : lines) {
        if (!line.endsWith('\r'))
            return {}; // every head line ends in CR LF
        const QByteArray text = line.chopped(1);
        if (r.status_line.isEmpty()) {
            r.status_line = text;
            continue;
        }
        const qsizetype colon = text.indexOf(": ");
        r.headers.append({text.left(colon), text.mid(colon + 2)});
    }
    r.body = bytes.mid(end + 4);
    return r;
}

// A response as a client compares two of them: everything but the Date
// header, which changes with the second the response was made.
QByteArray _without_date(const QByteArray &response)
{
    const Response r = _parse_response(response);
    QByteArray out = r.status_line + '\n';
    for (const auto &[name, value] : r.headers)
        if (name != "Date")
            out += name + ": " + value + '\n';
    return out + '\n' + r.body;
}

QByteArray _reason_of(int code)
{
    switch (code) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Not Implemented";
    }
}

QByteArray _headers(int count, int length = 20)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "X-" + QByteArray::number(i) + ": ";
        out += name + QByteArray(length - name.size(), 'v') + "\r\n";
    }
    return out;
}

// The server logs nothing, not even through Qt's warnings (which a socket
// used in the wrong state would print), from whatever thread.
std::atomic<int> _qt_messages{0};
QMutex _qt_messages_mutex;
QStringList _qt_message_texts;

void _count_message(QtMsgType, const QMessageLogContext &, const QString &text)
{
    ++_qt_messages;
    const QMutexLocker lock(&_qt_messages_mutex);
    _qt_message_texts.append(text);
}

// Closes with a reset instead of a FIN, as a client that crashes would.
void _reset(QTcpSocket &socket)
{
    struct linger hard = {1, 0};
    ::setsockopt(static_cast<decltype(::socket(0, 0, 0))>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER,
                 reinterpret_cast<const char *>(&hard), sizeof hard);
    socket.abort();
}

// A client over a plain socket, which, unlike QTcpSocket, tells an orderly
// close from a reset, and can tell when what it sent has reached the
// server's system.
struct RawReply {
    QByteArray bytes;
    bool ended = false; // an orderly end of stream
    bool reset = false;
};

class RawClient
{
public:
    explicit RawClient(quint16 port) : _s(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Reads give up after 10 s, so a server that never ends the stream
        // fails the test instead of stopping it.
#ifdef Q_OS_WIN
        const DWORD timeout_ms = 10000;
        ::setsockopt(_s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&timeout_ms), sizeof timeout_ms);
#else
        const timeval timeout = {10, 0};
        ::setsockopt(_s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
#endif
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient()
    {
#ifdef Q_OS_WIN
        ::closesocket(_s);
#else
        ::close(_s);
#endif
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const
    {
        return _connected;
    }

    // The whole of `bytes`, or false when the server stops taking them.
    // `progress`, if given, counts what this side's system has taken so far;
    // it is sent in pieces, so the count moves while a large send blocks.
    bool send_all(const QByteArray &bytes, std::atomic<qint64> *progress = nullptr)
    {
        constexpr qsizetype PIECE = 16 * 1024;
        for (qsizetype sent = 0; sent < bytes.size();) {
            const auto n =
                ::send(_s, bytes.constData() + sent, static_cast<int>(std::min(bytes.size() - sent, PIECE)), 0);
            if (n <= 0)
                return false;
            sent += n;
            if (progress)
                progress->store(sent);
        }
        return true;
    }

    // Caps what this side's system holds of what is sent, which it would
    // otherwise let grow with the transfer.
    void limit_send_buffer(int bytes)
    {
        ::setsockopt(_s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char *>(&bytes), sizeof bytes);
    }

    // How much of what was sent has reached the server's system: what
    // this side's system took less what it still holds.
    qint64 delivered(qint64 sent) const
    {
        return sent - _unsent();
    }

    // Polls until every byte sent has been taken in by the server's system
    // (nothing left in this side's send queue), for at most `ms`. True at
    // once where the system cannot tell.
    bool wait_until_delivered(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (_unsent() > 0) {
            if (clock.elapsed() > ms)
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    // Reads until the connection ends, or for at most 10 s.
    RawReply read_to_end()
    {
        RawReply reply;
        char chunk[4096];
        for (;;) {
            const auto n = ::recv(_s, chunk, sizeof chunk, 0);
            if (n > 0) {
                reply.bytes.append(chunk, n);
                continue;
            }
            reply.ended = n == 0;
#ifdef Q_OS_WIN
            reply.reset = n < 0 && ::WSAGetLastError() == WSAECONNRESET;
#else
            reply.reset = n < 0 && errno == ECONNRESET;
#endif
            return reply;
        }
    }

private:
    int _unsent() const
    {
        int unsent = 0;
#if defined(Q_OS_LINUX)
        if (::ioctl(_s, SIOCOUTQ, &unsent) != 0)
            return 0;
#elif defined(Q_OS_MACOS)
        socklen_t size = sizeof unsent;
        if (::getsockopt(_s, SOL_SOCKET, SO_NWRITE, &unsent, &size) != 0)
            return 0;
#endif
        return unsent;
    }

    decltype(::socket(0, 0, 0)) _s;
    bool _connected = false;
};

// What a function prints on standard output.
QByteArray _capture_stdout(const std::function<void()> &run)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot capture";
    std::fflush(stdout);
#ifdef Q_OS_WIN
    const int saved = _dup(1);
    _dup2(file.handle(), 1);
    run();
    std::fflush(stdout);
    _dup2(saved, 1);
    _close(saved);
#else
    const int saved = dup(1);
    dup2(file.handle(), 1);
    run();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
#endif
    file.seek(0);
    return file.readAll();
}

// A POST of `body` to the level's path, which the server refuses (501).
QByteArray _post(const QByteArray &body)
{
    return "POST /owlevel.txt HTTP/1.0\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// What a client that sent a large body must get whatever the server read
// of it: the whole refusal, an orderly end of stream and no reset; and the
// server serving on.
void _check_refused_in_full(const RawReply &reply, quint16 port)
{
    QVERIFY2(reply.ended, "no orderly end of stream");
    QVERIFY(!reply.reset);
    QCOMPARE(_parse_response(reply.bytes).status_line, QByteArray("HTTP/1.0 501 Not Implemented"));
    QCOMPARE(_parse_response(_get_level(port)).body, _encode_level());
}

} // namespace

class TestLevelServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        init_grid();
        qInstallMessageHandler(_count_message);
    }

    void cleanup()
    {
        const QMutexLocker lock(&_qt_messages_mutex);
        QVERIFY2(_qt_messages.load() == 0, qPrintable(_qt_message_texts.join(QLatin1Char('\n'))));
    }

    void wire_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("code");

        const QByteArray long_target = "/" + QByteArray(MAX_REQUEST_LINE - 14, 'a');
        QTest::newRow("level") << QByteArray("GET /owlevel.txt HTTP/1.0\r\n\r\n") << 200;
        QTest::newRow("HTTP/1.1 keep-alive")
            << QByteArray("GET /owlevel.txt HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n") << 200;
        QTest::newRow("bare LF") << QByteArray("GET /owlevel.txt HTTP/1.0\n\n") << 200;
        QTest::newRow("query") << QByteArray("GET /owlevel.txt?x=1 HTTP/1.0\r\n\r\n") << 404;
        QTest::newRow("upper case") << QByteArray("GET /OWLEVEL.TXT HTTP/1.0\r\n\r\n") << 404;
        QTest::newRow("root") << QByteArray("GET / HTTP/1.0\r\n\r\n") << 404;
        QTest::newRow("HEAD") << QByteArray("HEAD /owlevel.txt HTTP/1.0\r\n\r\n") << 501;
        QTest::newRow("POST with body") << QByteArray(
            "POST /owlevel.txt HTTP/1.0\r\nContent-Length: 11\r\n\r\nhello world")
                                        << 501;
        QTest::newRow("lower-case get") << QByteArray("get /owlevel.txt HTTP/1.0\r\n\r\n") << 501;
        QTest::newRow("garbage") << QByteArray("GARBAGE\r\n\r\n") << 400;
        QTest::newRow("no version") << QByteArray("GET /owlevel.txt\r\n\r\n") << 400;
        QTest::newRow("request line at limit") << "GET " + long_target + " HTTP/1.0\r\n\r\n" << 404;
        QTest::newRow("request line past limit") << "GET " + long_target + "a HTTP/1.0\r\n\r\n" << 414;
        QTest::newRow("header line at limit") << "GET /owlevel.txt HTTP/1.0\r\n" + _headers(1, MAX_HEADER_LINE) + "\r\n"
                                              << 200;
        QTest::newRow("header line past limit") << "GET /owlevel.txt HTTP/1.0\r\n" + _headers(1, MAX_HEADER_LINE + 1)
                + "\r\n" << 431;
        QTest::newRow("header lines at limit") << "GET /owlevel.txt HTTP/1.0\r\n" + _headers(MAX_HEADER_LINES) + "\r\n"
                                               << 200;
        QTest::newRow("header lines past limit") << "GET /owlevel.txt HTTP/1.0\r\n" + _headers(MAX_HEADER_LINES + 1)
                + "\r\n" << 431;
        QTest::newRow("empty request line") << QByteArray("\r\n") << 0;
        QTest::newRow("nothing at all") << QByteArray() << 0;
    }

    void wire()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, code);
        const auto server = _start();
        QVERIFY(server);

        QTcpSocket socket;
        QVERIFY(connect_to(socket, server->port()));
        socket.write(request);
        if (request.isEmpty())
            socket.disconnectFromHost(); // a client that closes before its request line
        const QByteArray reply = _read_to_end(socket);
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState); // closed after every answer
        if (code == 0) {
            QVERIFY2(reply.isEmpty(), reply.constData());
            QCOMPARE(_without_date(_get_level(server->port())),
                     _without_date(_get_level(server->port()))); // and still serving
            return;
        }

        const Response r = _parse_response(reply);
        QCOMPARE(r.status_line, "HTTP/1.0 " + QByteArray::number(code) + ' ' + _reason_of(code));
        QVERIFY(r.headers.size() >= 2);
        QCOMPARE(r.headers[0].first, QByteArray("Server"));
        QVERIFY(!r.headers[0].second.isEmpty());
        QCOMPARE(r.headers[1].first, QByteArray("Date"));
        static const QRegularExpression date(QStringLiteral(
            "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d GMT$"));
        QVERIFY2(date.match(QString::fromLatin1(r.headers[1].second)).hasMatch(), r.headers[1].second.constData());

        const auto rest = r.headers.mid(2);
        if (code == 200) {
            QCOMPARE(rest.size(), 2);
            QCOMPARE(rest[0], qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
            QCOMPARE(rest[1], qMakePair(QByteArray("Content-Length"), QByteArray("551")));
            QCOMPARE(r.body, _encode_level());
        } else if (code == 404) {
            QVERIFY(rest.isEmpty());
            QVERIFY(r.body.isEmpty());
        } else {
            QCOMPARE(rest.size(), 2);
            QCOMPARE(rest[0].first, QByteArray("Content-Type"));
            QVERIFY(rest[0].second.startsWith("text/html"));
            QCOMPARE(rest[1].first, QByteArray("Content-Length"));
            QCOMPARE(rest[1].second.toInt(), r.body.size());
            QVERIFY(r.body.contains("<html>"));
            QVERIFY(r.body.contains(QByteArray::number(code) + ' ' + _reason_of(code)));
        }
    }

    void serves_level_of_the_moment()
    {
        const auto server = _start();
        QVERIFY(server);
        init_grid();
        const QByteArray first = _parse_response(_get_level(server->port())).body;
        QCOMPARE(first.size(), 551);
        QCOMPARE(first.mid(10 * 29, 29), QByteArray(10, ' ') + "D   P" + QByteArray(13, ' ') + '\n');

        set_current_cell_type(CellType::CANDY);
        toggle_grid_entry(0, 0);
        const QByteArray second = _parse_response(_get_level(server->port())).body;
        QCOMPARE(second[0], 'G');
        QCOMPARE(second.mid(1), first.mid(1));
        init_grid();
    }

    void request_in_pieces()
    {
        const auto server = _start();
        QVERIFY(server);
        QTcpSocket socket;
        QVERIFY(connect_to(socket, server->port()));
        for (const char *piece : {"GE", "T /owl", "evel.txt HTTP/1.1\r", "\nHost: a\r\n\r", "\n"}) {
            socket.write(piece);
            QVERIFY(socket.waitForBytesWritten(1000));
            QThread::msleep(20);
        }
        QCOMPARE(_parse_response(_read_to_end(socket)).status_line, QByteArray("HTTP/1.0 200 OK"));
    }

    // The half-close both the server's lingering close and the clients below
    // rely on: the peer reads everything written and then the end of stream,
    // while the side that shut down stays connected to read its answer.
    // (QTcpSocket itself closes a socket whole once it reads an end of
    // stream, so the peer here cannot answer back.)
    void shut_down_sending_ends_one_direction()
    {
        QTcpServer listener;
        listener.setProxy(QNetworkProxy::NoProxy);
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QTcpSocket closing;
        QVERIFY(connect_to(closing, listener.serverPort()));
        QVERIFY(listener.waitForNewConnection(5000));
        const std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());

        closing.write("last words");
        QVERIFY(closing.waitForBytesWritten(1000));
        shut_down_sending(closing);
        QCOMPARE(_read_to_end(*peer), QByteArray("last words"));
        QCOMPARE(peer->error(), QAbstractSocket::RemoteHostClosedError);
        QCOMPARE(closing.state(), QAbstractSocket::ConnectedState);
    }

    // A client may shut down its sending side right after its request and
    // still read the answer. Queued behind another client, its request and
    // its end of stream are both waiting when the server gets to it.
    void half_closed_client_answered_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("served at once") << false;
        QTest::newRow("queued behind a silent client") << true;
    }

    void half_closed_client_answered()
    {
        QFETCH(bool, queued);
        const auto server = _start();
        QVERIFY(server);
        QTcpSocket silent;
        if (queued)
            QVERIFY(connect_to(silent, server->port()));
        QTcpSocket socket;
        QVERIFY(connect_to(socket, server->port()));
        socket.write("GET /owlevel.txt HTTP/1.0\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(1000));
        shut_down_sending(socket); // as `nc -N` does after its request
        const Response r = _parse_response(_read_to_end(socket));
        QCOMPARE(r.status_line, QByteArray("HTTP/1.0 200 OK"));
        QCOMPARE(r.body, _encode_level());
    }

    // A client that sends far more than the server throws away unread (here
    // a large body) gets its answer, then at once the end of the stream
    // while it is still connected, and an orderly close, never a reset, which
    // could destroy the answer before the client reads it.
    //
    // What the server does depends on how much of the body has arrived when
    // it has answered, so the whole request is made to wait in the server's
    // system before the server reads any of it: queued behind a silent
    // client, which lets go only once everything has arrived. How the two
    // threads are scheduled then cannot change the outcome.
    void large_body_closed_without_reset()
    {
        // The lingering read ends when the client closes, so an end of
        // stream the client sees is the server's own half-close.
        QTcpSocket silent;
        const auto server = _start_held_by(silent);
        QVERIFY(server);

        // Past what the server drops unread, and small enough to wait whole
        // in the system's queue of a connection not yet taken.
        const QByteArray body(96 * 1024, 'b');
        RawReply reply;
        {
            RawClient client(server->port());
            QVERIFY(client.connected());
            QVERIFY(client.send_all(_post(body)));
            QVERIFY2(client.wait_until_delivered(10000), "the request never reached the server's system");
            silent.abort();
            reply = client.read_to_end();
        } // closed: the server stops lingering
        _check_refused_in_full(reply, server->port());
    }

    // A client whose answer comes while it is still sending a large body
    // sends the whole of it, then reads its answer and an orderly end of
    // stream: the server reads and drops the rest instead of closing on it,
    // which would reset the connection under the client's feet.
    //
    // The server is held by a silent client until more than it drops unread
    // has reached its system, so that it always lingers; the client goes on
    // sending meanwhile, from a thread of its own since its sends block.
    void client_still_sending_reads_its_answer()
    {
        QTcpSocket silent;
        const auto server = _start_held_by(silent);
        QVERIFY(server);

        const QByteArray body(4 * 1024 * 1024, 'b');
        RawReply reply;
        bool all_sent = false;
        bool held_until_arrived = false;
        {
            RawClient client(server->port());
            QVERIFY(client.connected());
            // So that the body cannot all be on its way before the server
            // has answered.
            client.limit_send_buffer(64 * 1024);
            std::atomic<qint64> sent{0};
            std::thread sender([&] { all_sent = client.send_all(_post(body), &sent); });
            QElapsedTimer clock;
            clock.start();
            while (client.delivered(sent.load()) < 96 * 1024 && clock.elapsed() < 10000)
                QThread::msleep(5);
            held_until_arrived = client.delivered(sent.load()) >= 96 * 1024;
            silent.abort();
            sender.join();
            reply = client.read_to_end();
        } // closed: the server stops lingering
        QVERIFY2(held_until_arrived, "the request never reached the server's system");
        QVERIFY2(all_sent, "the server stopped taking the body");
        _check_refused_in_full(reply, server->port());
    }

    // A client that has read its whole answer but keeps its side of the
    // connection open (nc still waiting on its input, say) does not hold up
    // the next client: a request without a body is closed as soon as its
    // answer is out, with no lingering for the client to close first.
    void finished_client_left_open_does_not_hold_the_next()
    {
        ServerTimeouts timeouts = _quick_timeouts();
        timeouts.linger_deadline = 60s;
        const auto server = _start(timeouts);
        QVERIFY(server);
        RawClient left_open(server->port());
        QVERIFY(left_open.connected());
        QVERIFY(left_open.send_all("GET /owlevel.txt HTTP/1.0\r\n\r\n"));
        const RawReply reply = left_open.read_to_end();
        QVERIFY(reply.ended);
        QCOMPARE(_parse_response(reply.bytes).body, _encode_level());
        QCOMPARE(_parse_response(_get_level(server->port())).body, _encode_level());
    }

    void silent_client_dropped_then_next_served()
    {
        const auto server = _start();
        QVERIFY(server);
        QTcpSocket silent;
        QVERIFY(connect_to(silent, server->port()));
        // Queued behind the silent client; served once its deadline drops it.
        QCOMPARE(_parse_response(_get_level(server->port())).status_line, QByteArray("HTTP/1.0 200 OK"));
        QCOMPARE(_read_to_end(silent), QByteArray());
        QCOMPARE(silent.state(), QAbstractSocket::UnconnectedState);
    }

    void trickling_client_dropped_at_deadline()
    {
        // The deadline runs from accept; bytes that keep coming do not renew it.
        const auto server = _start();
        QVERIFY(server);
        QTcpSocket socket;
        QVERIFY(connect_to(socket, server->port()));
        const QByteArray request = "GET /owlevel.txt HTTP/1.0\r\n" + _headers(100, 8);
        int sent = 0;
        for (; sent < request.size() && socket.state() == QAbstractSocket::ConnectedState; ++sent) {
            socket.write(request.constData() + sent, 1);
            socket.waitForBytesWritten(100);
            socket.waitForReadyRead(20);
        }
        QCOMPARE(_read_to_end(socket), QByteArray()); // dropped without an answer
        QVERIFY2(sent < request.size(), "the server waited for the whole trickle");
    }

    void client_that_never_reads()
    {
        const auto server = _start();
        QVERIFY(server);
        QList<QTcpSocket *> idle;
        for (int i = 0; i < 3; ++i) {
            auto *socket = new QTcpSocket(this);
            socket->setReadBufferSize(1);
            QVERIFY(connect_to(*socket, server->port()));
            socket->write("GET /owlevel.txt HTTP/1.0\r\n\r\n");
            QVERIFY(socket->waitForBytesWritten(1000));
            idle.append(socket);
        }
        QCOMPARE(_parse_response(_get_level(server->port())).body, _encode_level());
        qDeleteAll(idle);
    }

    void resets_do_not_stop_the_server()
    {
#ifndef Q_OS_WIN
        // Writing to a reset connection raises SIGPIPE, whose default action
        // would end the editor; the server must make sure it is ignored.
        std::signal(SIGPIPE, SIG_DFL);
#endif
        const auto server = _start();
        QVERIFY(server);
#ifndef Q_OS_WIN
        struct sigaction action = {};
        sigaction(SIGPIPE, nullptr, &action);
        QVERIFY(action.sa_handler == SIG_IGN);
#endif
        // Resets before, during and after the answer, in every order the
        // timing happens to give.
        for (int i = 0; i < 40; ++i) {
            QTcpSocket socket;
            QVERIFY(connect_to(socket, server->port()));
            socket.write(i % 2 ? "GET /owlevel.txt HTTP/1.0\r\n\r\n" : "GET /owlevel.txt HTTP/1.0\r\n");
            socket.waitForBytesWritten(1000);
            if (i % 4 == 3)
                socket.waitForReadyRead(1000);
            _reset(socket);
        }
        QCOMPARE(_parse_response(_get_level(server->port())).body, _encode_level());
    }

    void two_clients_answered_one_after_the_other()
    {
        ServerTimeouts patient = _quick_timeouts();
        patient.head_deadline = 10s;
        const auto server = _start(patient);
        QVERIFY(server);
        QTcpSocket first;
        QTcpSocket second;
        QVERIFY(connect_to(first, server->port()));
        QVERIFY(connect_to(second, server->port()));
        second.write("GET /owlevel.txt HTTP/1.0\r\n\r\n");
        QVERIFY(second.waitForBytesWritten(1000));
        // The server is busy with the first connection, so the second waits
        // in the listen queue, however complete its request.
        QVERIFY(!second.waitForReadyRead(300));
        first.write("GET /owlevel.txt HTTP/1.0\r\n\r\n");
        QCOMPARE(_parse_response(_read_to_end(first)).body, _encode_level());
        QCOMPARE(_parse_response(_read_to_end(second)).body, _encode_level());
    }

    void second_server_on_same_port_fails()
    {
        const auto first = _start();
        QVERIFY(first);
        std::unique_ptr<LevelServer> second;
        const QByteArray printed = _capture_stdout([&] { second = _start_server(first->port(), _quick_timeouts()); });
        QVERIFY(!second);
        QVERIFY2(printed.startsWith("Could not start HTTP server: "), printed.constData());
        QVERIFY(printed.endsWith('\n'));
        QVERIFY(printed.size() > int(sizeof "Could not start HTTP server: "));
        QCOMPARE(_parse_response(_get_level(first->port())).body, _encode_level()); // the first serves on
    }

    void port_of_another_program_not_taken()
    {
        QTcpServer other;
        other.setProxy(QNetworkProxy::NoProxy);
        QVERIFY(other.listen(QHostAddress::AnyIPv4, 0));
        std::unique_ptr<LevelServer> server;
        const QByteArray printed =
            _capture_stdout([&] { server = _start_server(other.serverPort(), _quick_timeouts()); });
        QVERIFY(!server);
        QVERIFY2(printed.startsWith("Could not start HTTP server: "), printed.constData());
    }

    // While the editor serves, no other socket may bind its port, not even
    // one that asks to share it or names one address only; on Windows either
    // would otherwise be let in and take connections meant for the editor.
    void port_not_shared_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::addColumn<QAbstractSocket::BindMode>("mode");
        const QAbstractSocket::BindMode sharing = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
        QTest::newRow("any address") << QHostAddress(QHostAddress::AnyIPv4)
                                     << QAbstractSocket::BindMode(QAbstractSocket::DefaultForPlatform);
        QTest::newRow("any address, sharing") << QHostAddress(QHostAddress::AnyIPv4) << sharing;
        QTest::newRow("loopback") << QHostAddress(QHostAddress::LocalHost)
                                  << QAbstractSocket::BindMode(QAbstractSocket::DefaultForPlatform);
        QTest::newRow("loopback, sharing") << QHostAddress(QHostAddress::LocalHost) << sharing;
    }

    void port_not_shared()
    {
        QFETCH(QHostAddress, address);
        QFETCH(QAbstractSocket::BindMode, mode);
        const auto server = _start();
        QVERIFY(server);
        QTcpSocket other;
        other.setProxy(QNetworkProxy::NoProxy);
        QVERIFY(!other.bind(address, server->port(), mode));
        QCOMPARE(_parse_response(_get_level(server->port())).body, _encode_level());
    }

    void restart_while_connections_in_time_wait()
    {
        auto server = _start();
        QVERIFY(server);
        const quint16 port = server->port();
        // The server closes first, so these connections linger in TIME_WAIT on its port.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(_parse_response(_get_level(port)).status_line, QByteArray("HTTP/1.0 200 OK"));
        server->shutdown();
        server.reset();
        server = _start_server(port, _quick_timeouts());
        QVERIFY(server);
        QCOMPARE(server->port(), port);
        QCOMPARE(_parse_response(_get_level(port)).status_line, QByteArray("HTTP/1.0 200 OK"));
    }

    void listens_on_ipv4_only()
    {
        const auto server = _start();
        QVERIFY(server);
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress::LocalHostIPv6, server->port());
        QVERIFY(!socket.waitForConnected(1000));
    }

    // Shutdown ends serving whether the server is idle or waiting on a
    // client that has not finished its request, and drops that client
    // without an answer. (How long it takes: bench_level_server.)
    void shutdown_data()
    {
        add_unfinished_client_rows();
    }

    void shutdown()
    {
        QFETCH(QByteArray, client);
        auto server = _start(ServerTimeouts{});
        QVERIFY(server);
        QTcpSocket socket;
        QVERIFY(open_unfinished_client(socket, server->port(), client));
        server->shutdown();
        server->shutdown(); // twice is harmless
        if (!client.isNull())
            QCOMPARE(_read_to_end(socket), QByteArray());
    }

    void local_ip_is_ipv4()
    {
        const QString ip = _get_local_ip();
        QHostAddress address;
        QVERIFY2(address.setAddress(ip), qPrintable(ip));
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QCOMPARE(address.toString(), ip);
    }
};

QTEST_GUILESS_MAIN(TestLevelServer)
#include "test_level_server.moc"
