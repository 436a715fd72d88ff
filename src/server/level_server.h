#pragma once
// The small HTTP server that hands the level being edited to the tester app.
// It serves one connection at a time on a thread of its own and reads the
// level only through ow::copy_grid().

#include "local_address.h"

#include <QtGlobal>

#include <chrono>
#include <memory>

namespace ow {

constexpr quint16 LEVEL_SERVER_PORT = 8000;

// How long the server waits on one client. Clients that dawdle lose their
// connection, so neither the next client nor shutdown waits on them for long.
struct ServerTimeouts {
    // From accept to the end of the request head, however the bytes trickle
    // in. The tester app sends its whole request at once, in one small
    // packet, so a second is plenty even on a slow network; a client still
    // silent after it is not the tester app. Connections wait one at a time,
    // so each silent client ahead of the tester app costs it this long.
    std::chrono::milliseconds head_deadline{1000};
    // From the end of the head until the response has left; only a client that
    // stops reading ever comes near it.
    std::chrono::milliseconds write_deadline{5000};
    // After a client sent more than the server throws away unread: how long
    // the server keeps reading (and dropping) it after its response, so that
    // the client has read the response before the close resets the connection.
    std::chrono::milliseconds linger_deadline{1000};
    // Longest single wait while a client is served, and so the longest
    // shutdown waits for a client that has not finished its request.
    std::chrono::milliseconds wait_slice{100};
};

class LevelServer
{
public:
    virtual ~LevelServer() = default;
    // Stops accepting, lets a response being written finish (a client that
    // has not sent its whole request yet is dropped) and joins the thread.
    // Idempotent; the destructor calls it too.
    virtual void shutdown() = 0;
    // The port actually bound (useful when started on port 0).
    virtual quint16 port() const = 0;
};

// Starts the server on the IPv4 wildcard address. On failure prints
// "Could not start HTTP server: " and the reason, and returns null.
std::unique_ptr<LevelServer> _start_server(quint16 port = LEVEL_SERVER_PORT);
std::unique_ptr<LevelServer> _start_server(quint16 port, const ServerTimeouts &timeouts);

} // namespace ow
