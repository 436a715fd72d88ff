#pragma once
// Answers one request on one accepted connection and closes it. Runs on the
// server thread and blocks only that thread, each wait at most one slice of
// the timeouts, so a dawdling client costs the server a bounded time and
// never touches the GUI thread.

#include "level_server.h"

#include <atomic>

class QTcpSocket;

namespace ow {

class Handler
{
public:
    Handler(QTcpSocket &socket, const ServerTimeouts &timeouts, const std::atomic<bool> &stopping);
    void handle();

private:
    // The answer to give, or 0 to close without one.
    int _read_head();
    // Whether the whole response has been handed to the system.
    bool _write(const QByteArray &response);
    void _close_gracefully();
    // Reads and drops what has arrived; false if it stopped at its bound
    // with more input waiting.
    bool _discard_input();

    QTcpSocket &_socket;
    const ServerTimeouts &_timeouts;
    const std::atomic<bool> &_stopping;
};

} // namespace ow
