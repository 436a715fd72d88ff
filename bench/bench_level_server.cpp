// Times what the level server makes people wait for, with its real timeouts,
// over real sockets on 127.0.0.1 (the server on a free port):
//
// - stall_behind_silent_clients: how long a good client waits for the level
//   when 1 or 6 clients that connect and send nothing are queued ahead of
//   it. Each costs it the head deadline.
// - shutdown: how long closing the window waits for the server, idle or
//   while a client has not finished its request.
//
// Prints figures rather than asserting them:
//   build/bench/bench_level_server [-silent]

#include "level_server.h"
#include "server_clients.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

using namespace ow;

namespace {

// Milliseconds from connecting to the whole level read, or -1.
qint64 _time_fetch(quint16 port)
{
    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    if (!connect_to(socket, port))
        return -1;
    socket.write("GET /owlevel.txt HTTP/1.0\r\n\r\n");
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 60000) {
        socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    reply += socket.readAll();
    return reply.startsWith("HTTP/1.0 200 OK") ? clock.elapsed() : -1;
}

QString _figures(std::vector<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("median %1 ms, min %2 ms, max %3 ms over %4 runs")
        .arg(ms[ms.size() / 2])
        .arg(ms.front())
        .arg(ms.back())
        .arg(ms.size());
}

} // namespace

class BenchLevelServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stall_behind_silent_clients_data()
    {
        QTest::addColumn<int>("silent");
        QTest::addColumn<int>("runs");
        QTest::newRow("1 silent client ahead") << 1 << 5;
        QTest::newRow("6 silent clients ahead") << 6 << 3;
    }

    void stall_behind_silent_clients()
    {
        QFETCH(int, silent);
        QFETCH(int, runs);
        std::vector<qint64> ms;
        for (int run = 0; run < runs; ++run) {
            const auto server = _start_server(0);
            QVERIFY(server);
            std::vector<std::unique_ptr<QTcpSocket>> idle;
            for (int i = 0; i < silent; ++i) {
                idle.push_back(std::make_unique<QTcpSocket>());
                QVERIFY(connect_to(*idle.back(), server->port()));
                // Let the server take the first one, so the rest and the good
                // client fit the listen queue instead of retrying their SYN.
                if (i == 0)
                    QThread::msleep(50);
            }
            const qint64 took = _time_fetch(server->port());
            QVERIFY(took >= 0);
            ms.push_back(took);
        }
        qInfo("%d silent ahead: good client waited %s", silent, qPrintable(_figures(ms)));
    }

    void shutdown_data() { add_unfinished_client_rows(); }

    void shutdown()
    {
        QFETCH(QByteArray, client);
        std::vector<qint64> ms;
        for (int run = 0; run < 9; ++run) {
            auto server = _start_server(0);
            QVERIFY(server);
            QTcpSocket socket;
            QVERIFY(open_unfinished_client(socket, server->port(), client));
            QElapsedTimer clock;
            clock.start();
            server->shutdown();
            ms.push_back(clock.elapsed());
        }
        qInfo("shutdown, %s: %s", QTest::currentDataTag(), qPrintable(_figures(ms)));
    }
};

QTEST_GUILESS_MAIN(BenchLevelServer)
#include "bench_level_server.moc"
