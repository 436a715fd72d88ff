#pragma once
// Ending one direction of a TCP connection, which QTcpSocket cannot do: the
// peer reads an end of stream after everything already written, and this
// side can still read what the peer sends.

class QTcpSocket;

namespace ow {

// Sends the end of stream after what was written; the receiving side stays
// open. Flush the socket first: Qt's own buffer is not written by this.
void shut_down_sending(QTcpSocket &socket);

} // namespace ow
