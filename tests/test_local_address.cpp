// The address the start-up lines and Testing Help show the user: the one
// the system would send from towards the Internet, 127.0.0.1 without a
// route, and never anything a proxy setting could delay or change. Nothing
// is sent anywhere: a UDP socket connected to an address only asks the
// system for its route.

#include "local_address.h"
#include "child_role.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace ow;

namespace {

const QByteArray PRINT_ROLE = "print the local address";

// The source address of a UDP socket connected to a public address (one
// other than the program's own target, which any route to the Internet
// serves alike), asked of the system directly; 127.0.0.1 when there is no
// route.
QString _routed_source()
{
    const auto s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    to.sin_addr.s_addr = htonl(0x01010101); // 1.1.1.1
    sockaddr_in from = {};
#ifdef Q_OS_WIN
    int size = sizeof from;
#else
    socklen_t size = sizeof from;
#endif
    const bool routed = ::connect(s, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&from), &size) == 0 && from.sin_addr.s_addr != 0;
#ifdef Q_OS_WIN
    ::closesocket(s);
#else
    ::close(s);
#endif
    return routed ? QHostAddress(ntohl(from.sin_addr.s_addr)).toString() : QStringLiteral("127.0.0.1");
}

int _print_local_address()
{
    int argc = 1;
    char name[] = "child";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::printf("[%s]\n", _get_local_ip().toUtf8().constData());
    return 0;
}

} // namespace

class TestLocalAddress : public QObject
{
    Q_OBJECT
public:
    static void initMain()
    {
        if (child_role() == PRINT_ROLE)
            std::exit(_print_local_address());
    }

private Q_SLOTS:
    // `proxy`: an application-wide SOCKS proxy (the one kind Qt would send
    // UDP through) that takes connections and never answers. The address
    // must come straight from the routing table all the same, without a
    // word to the proxy.
    void routed_address_data()
    {
        QTest::addColumn<bool>("proxy");
        QTest::newRow("no proxy") << false;
        QTest::newRow("unreachable application proxy") << true;
    }

    void routed_address()
    {
        QFETCH(bool, proxy);
        QTcpServer black_hole;
        black_hole.setProxy(QNetworkProxy::NoProxy);
        QVERIFY(black_hole.listen(QHostAddress::LocalHost, 0));
        struct NoProxyAgain {
            ~NoProxyAgain() { QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy); }
        } no_proxy_again;
        if (proxy)
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), black_hole.serverPort()));

        const QString address = _get_local_ip();
        QCOMPARE(address, _routed_source());
        QVERIFY2(!black_hole.waitForNewConnection(0), "the proxy was asked");
    }

    // In a network namespace of its own the user is shown 127.0.0.1 rather
    // than an empty address ("http://:8000/owlevel.txt") or 0.0.0.0: when
    // there is no route at all, not even loopback's, and when the route to
    // the Internet leaves through an interface without an IPv4 address to
    // send from (a link still waiting for DHCP, say; here loopback, whose
    // address serves this host only), where the system connects the socket
    // from 0.0.0.0.
    void no_usable_route_gives_loopback_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no route at all") << QString();
        QTest::newRow("route without an address") << QStringLiteral("ip link set lo up && ip route add default dev lo");
    }

    void no_usable_route_gives_loopback()
    {
#ifdef Q_OS_LINUX
        QFETCH(QString, setup);
        QStringList wrapper = {QStringLiteral("unshare"), QStringLiteral("-rn")};
        if (!setup.isEmpty())
            wrapper << QStringLiteral("sh") << QStringLiteral("-c") << setup + QStringLiteral(" && exec \"$@\"")
                    << QStringLiteral("sh");
        QProcess probe;
        probe.start(wrapper.first(), wrapper.mid(1) << QStringLiteral("true"));
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP(qPrintable(
                QStringLiteral("cannot make such a network namespace here (%1): ").arg(wrapper.join(QLatin1Char(' ')))
                + QString::fromLocal8Bit(probe.readAllStandardError().trimmed()) + probe.errorString()));
        QProcess child;
        start_child(child, PRINT_ROLE, wrapper);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("[127.0.0.1]\n"));
#else
        QSKIP("network namespaces are Linux's");
#endif
    }
};

QTEST_GUILESS_MAIN(TestLocalAddress)
#include "test_local_address.moc"
