#pragma once
// Clients of the level server that the server tests and the server benchmark
// both play: connecting without a proxy, and the clients that shutdown must
// not wait for.

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

// Connects to the server on 127.0.0.1, never through a proxy the system
// settings might name.
inline bool connect_to(QTcpSocket &socket, quint16 port)
{
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

// The "client" column for shutdown: no client at all (a null array), one that
// connects and sends nothing, and one that stops half-way through its head.
inline void add_unfinished_client_rows()
{
    QTest::addColumn<QByteArray>("client");
    QTest::newRow("idle") << QByteArray();
    QTest::newRow("silent client") << QByteArray("");
    QTest::newRow("half a request") << QByteArray("GET /owlevel.txt HTTP/1.0\r\nHost: a\r\n");
}

// Plays one row of add_unfinished_client_rows() on `socket`; nothing for the
// idle row. Shutdown must end serving whether or not the server has taken the
// connection yet, so the pause that lets it take it only makes the case the
// harder one more often; no outcome depends on it.
inline bool open_unfinished_client(QTcpSocket &socket, quint16 port, const QByteArray &client)
{
    if (client.isNull())
        return true;
    if (!connect_to(socket, port))
        return false;
    socket.write(client);
    socket.waitForBytesWritten(1000);
    QThread::msleep(100);
    return true;
}
