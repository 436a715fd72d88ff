#pragma once
// Finds the address other machines on the network reach this one at, so the
// user can type it into the tester app.

#include <QString>

namespace ow {

// The IPv4 address of the interface that routes to the Internet, as dotted
// decimal, or "127.0.0.1" when there is no such route. Never waits on the
// network: it only asks the system which interface it would use.
QString _get_local_ip();

} // namespace ow
