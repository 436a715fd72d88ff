// The level server while the process has no descriptor left to accept a
// connection with: it neither spins on the pending connection nor gives up
// serving, and answers it once descriptors are free again. The server runs
// in a child process, so that the test itself keeps descriptors for its
// client.

#include "level_server.h"
#include "level_state.h"
#include "level_text.h"
#include "child_role.h"
#include "server_clients.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#endif

using namespace ow;
using namespace std::chrono_literals;

namespace {

const QByteArray SERVER_ROLE = "server short of descriptors";

#ifdef Q_OS_UNIX
// CPU time this process has used, user and system, in microseconds.
long long _cpu_microseconds()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec
        + usage.ru_stime.tv_usec;
}

// The child: serves on a free port, takes every descriptor it may still
// open, then says "port N" and answers the test's lines on its standard
// input: "cpu" with the CPU time it has used, "free" by giving the
// descriptors back and saying "freed". Ends when its input ends.
int _serve_short_of_descriptors()
{
    int argc = 1;
    char name[] = "child";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    init_grid();
    ServerTimeouts timeouts;
    timeouts.wait_slice = 50ms;
    const auto server = _start_server(0, timeouts);
    if (!server)
        return 2;
    // A low limit, so that taking every descriptor is quick.
    struct rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 3;
    std::vector<int> taken;
    for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;)
        taken.push_back(fd);
    if (errno != EMFILE)
        return 4;
    std::printf("port %u\n", unsigned{server->port()});
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strcmp(line, "cpu\n") == 0) {
            std::printf("%lld\n", _cpu_microseconds());
        } else if (std::strcmp(line, "free\n") == 0) {
            for (int fd : taken)
                ::close(fd);
            taken.clear();
            std::printf("freed\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
#endif

} // namespace

class TestServerDescriptors : public QObject
{
    Q_OBJECT
public:
    static void initMain()
    {
#ifdef Q_OS_UNIX
        if (child_role() == SERVER_ROLE)
            std::exit(_serve_short_of_descriptors());
#endif
    }

private Q_SLOTS:
    void initTestCase()
    {
        init_grid();
    }

    void serving_resumes_once_descriptors_are_free()
    {
#ifdef Q_OS_UNIX
        QProcess child;
        start_child(child, SERVER_ROLE);
        QVERIFY(child.waitForStarted());
        const QByteArray ready = read_child_line(child);
        QVERIFY2(ready.startsWith("port "), ready.constData());
        const quint16 port = ready.mid(5).toUShort();
        const auto cpu_used = [&child] {
            child.write("cpu\n");
            return read_child_line(child).toLongLong();
        };

        // The system completes the connection; the server cannot take it.
        QTcpSocket client;
        QVERIFY(connect_to(client, port));
        client.write("GET /owlevel.txt HTTP/1.0\r\n\r\n");
        QVERIFY(client.waitForBytesWritten(1000));

        // A server that retried at once would burn a core on the connection
        // it cannot take; one that waits between tries uses next to nothing.
        // Only a rate tells them apart, so the child is watched for a
        // second, and stopped early once it has used a tenth of the time.
        const long long cpu_before = cpu_used();
        QElapsedTimer watched;
        watched.start();
        long long spent = 0;
        while (watched.elapsed() < 1000 && spent * 10 <= watched.elapsed() * 1000) {
            QVERIFY2(!client.waitForReadyRead(100), "answered without a descriptor to spare");
            spent = cpu_used() - cpu_before;
        }
        QVERIFY2(spent * 10 <= watched.elapsed() * 1000,
                 qPrintable(QStringLiteral("the server used %1 ms of CPU in %2 ms while it could not accept")
                                .arg(spent / 1000)
                                .arg(watched.elapsed())));

        child.write("free\n");
        QCOMPARE(read_child_line(child), QByteArray("freed"));
        QByteArray reply;
        while (client.state() == QAbstractSocket::ConnectedState && client.waitForReadyRead(10000))
            reply += client.readAll();
        reply += client.readAll();
        QVERIFY2(reply.startsWith("HTTP/1.0 200 OK\r\n"), reply.constData());
        QVERIFY(reply.endsWith(_encode_level()));

        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);
#else
        QSKIP("needs a per-process limit on descriptors");
#endif
    }
};

QTEST_GUILESS_MAIN(TestServerDescriptors)
#include "test_server_descriptors.moc"
