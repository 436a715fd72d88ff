#include "level_server.h"

// Placeholder until the server lands: nothing is served yet.
namespace ow {

std::unique_ptr<LevelServer> _start_server(quint16)
{
    return nullptr;
}

QString _get_local_ip()
{
    return QStringLiteral("127.0.0.1");
}

} // namespace ow
