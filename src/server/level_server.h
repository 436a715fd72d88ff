#pragma once
// The small HTTP server that hands the level being edited to the tester app.
// It serves one connection at a time on a thread of its own and reads the
// level only through ow::copy_grid().

#include <QString>
#include <QtGlobal>

#include <memory>

namespace ow {

constexpr quint16 LEVEL_SERVER_PORT = 8000;

class LevelServer
{
public:
    virtual ~LevelServer() = default;
    // Stops accepting, lets a request in progress finish and joins the thread.
    virtual void shutdown() = 0;
    // The port actually bound (useful when started on port 0).
    virtual quint16 port() const = 0;
};

// Starts the server on the IPv4 wildcard address. On failure prints
// "Could not start HTTP server: " and the reason, and returns null.
std::unique_ptr<LevelServer> _start_server(quint16 port = LEVEL_SERVER_PORT);

// The address other machines reach this one at, or "127.0.0.1".
QString _get_local_ip();

} // namespace ow
