#include "handler.h"

#include "half_close.h"
#include "http_request.h"
#include "http_response.h"
#include "level_text.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>

namespace ow {

namespace {

// Qt's own buffer for one connection; the parser keeps at most one line more.
constexpr qint64 READ_BUFFER_SIZE = 16 * 1024;
// What a client may have sent beyond its head (a body, a second request) that
// is thrown away at once before closing; see _close_gracefully().
constexpr qint64 DISCARD_LIMIT = 64 * 1024;

int _wait_ms(const ServerTimeouts &timeouts, const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::min<qint64>(timeouts.wait_slice.count(), deadline.remainingTime()));
}

} // namespace

Handler::Handler(QTcpSocket &socket, const ServerTimeouts &timeouts, const std::atomic<bool> &stopping)
    : _socket(socket), _timeouts(timeouts), _stopping(stopping)
{}

void Handler::handle()
{
    _socket.setReadBufferSize(READ_BUFFER_SIZE);
    const int status = _read_head();
    // A client that went away while its head was being read gets nothing:
    // writing to a closed socket would only make Qt print a warning.
    if (status != 0 && _socket.state() == QAbstractSocket::ConnectedState) {
        // The level is copied under its lock and encoded outside it, so the
        // GUI thread is never held up by a client.
        const QByteArray body = status == 200 ? _encode_level() : QByteArray();
        if (_write(build_response(status, http_date(QDateTime::currentSecsSinceEpoch()), body)))
            _close_gracefully();
    }
    _socket.abort();
}

int Handler::_read_head()
{
    // The deadline counts from accept and is not renewed by activity, so a
    // client trickling one byte at a time cannot keep the server for longer.
    const QDeadlineTimer deadline(_timeouts.head_deadline);
    RequestHeadParser parser;
    char chunk[4096];
    while (parser.status() == HeadStatus::INCOMPLETE) {
        // No request is in progress yet, so shutdown need not wait for one.
        if (_stopping.load() || deadline.hasExpired())
            return 0;
        if (_socket.bytesAvailable() == 0) {
            if (_socket.state() != QAbstractSocket::ConnectedState)
                return 0; // closed or reset before the head was complete
            _socket.waitForReadyRead(_wait_ms(_timeouts, deadline));
            continue;
        }
        const qint64 n = _socket.read(chunk, sizeof chunk);
        if (n < 0)
            return 0;
        parser.feed(QByteArrayView(chunk, n));
    }
    return response_status(parser.status(), parser.target());
}

bool Handler::_write(const QByteArray &response)
{
    const QDeadlineTimer deadline(_timeouts.write_deadline);
    _socket.write(response);
    // Hand the response to the system before any wait on the socket. A client
    // may shut down its sending side right after its request (nc -N does);
    // once a wait lets Qt read that end of stream, Qt closes the socket and
    // drops whatever it had not sent yet. A response of a few hundred bytes
    // always fits the system's send buffer, so the loop below normally has
    // nothing left to wait for.
    _socket.flush();
    while (_socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || _socket.state() != QAbstractSocket::ConnectedState)
            return false; // a client that stopped reading or went away loses its answer
        _socket.waitForBytesWritten(_wait_ms(_timeouts, deadline));
    }
    return true;
}

// Closing a socket with unread input makes the system reset the connection,
// and a reset can destroy the response before the client has read it. So
// whatever the client already sent beyond its head is read and dropped,
// without waiting for more and only up to a bound. A client that sent more
// than that (a large body, say) first gets the end of the response, by
// shutting down the sending side, and is then read and dropped until it
// closes or a short deadline passes: nginx's lingering close.
void Handler::_close_gracefully()
{
    if (_discard_input())
        return;
    shut_down_sending(_socket);
    const QDeadlineTimer deadline(_timeouts.linger_deadline);
    char chunk[4096];
    while (!deadline.hasExpired() && !_stopping.load()) {
        if (_socket.bytesAvailable() == 0) {
            if (_socket.state() != QAbstractSocket::ConnectedState)
                return; // the client has closed its side too
            _socket.waitForReadyRead(_wait_ms(_timeouts, deadline));
            continue;
        }
        if (_socket.read(chunk, sizeof chunk) < 0)
            return;
    }
}

bool Handler::_discard_input()
{
    char chunk[4096];
    qint64 dropped = 0;
    while (dropped < DISCARD_LIMIT) {
        if (_socket.bytesAvailable() == 0
            && (_socket.state() != QAbstractSocket::ConnectedState || !_socket.waitForReadyRead(0)))
            return true;
        const qint64 n = _socket.read(chunk, sizeof chunk);
        if (n <= 0)
            return true;
        dropped += n;
    }
    return false;
}

} // namespace ow
