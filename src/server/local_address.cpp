#include "local_address.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>

namespace ow {

QString _get_local_ip()
{
    // Connecting a UDP socket sends nothing: the system just picks the local
    // address it would route through. With an address literal Qt connects at
    // once, without a name lookup, so there is nothing to wait for.
    QUdpSocket socket;
    // Straight to the routing table: asking for the system's proxy settings
    // could start a proxy lookup (libproxy, WPAD) that waits on the network.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress(QStringLiteral("8.8.8.8")), 80);
    if (socket.state() == QAbstractSocket::ConnectedState) {
        bool ipv4 = false;
        const quint32 address = socket.localAddress().toIPv4Address(&ipv4);
        if (ipv4 && address != 0)
            return QHostAddress(address).toString();
    }
    return QStringLiteral("127.0.0.1");
}

} // namespace ow
