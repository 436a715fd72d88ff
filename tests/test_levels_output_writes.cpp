// razirava-levels' output as the system receives it: a report of thousands
// of findings leaves in a few large writes, not one for each finding or each
// piece of JSON (a pipe's reader would wake for every one), and it leaves
// while the report is made instead of all at its end (a pack's report would
// be held in memory whole, and a reader piping it on would see nothing until
// then). The writes are told apart through a standard output that keeps
// their bounds: a packet socket, where one write is one packet.

#include "file_helpers.h"
#include "level_fixtures.h"
#include "levels_tool.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Sizes below which a write counts as a small one.
constexpr qsizetype LARGE_WRITE = 16 * 1024;

// A level with 3000 skipped characters on its second line: a warning each,
// a report of a third of a megabyte as lines and more as JSON.
QByteArray _many_findings()
{
    return level_file_bytes(
        {QStringLiteral(" P  G  D"), QString(3000, QLatin1Char('V')) + QString(28, QLatin1Char('*'))});
}

struct CountedRun {
    ToolRun run;
    QList<qint64> writes; // the size of each write onto standard output
    QByteArray out;       // what they carried
};

#ifdef Q_OS_LINUX
// Runs the tool with one end of a packet socket as its standard output.
CountedRun _run_counting_writes(const QStringList &arguments, const QString &folder)
{
    CountedRun counted;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return counted;
    const int ours = ends[0];
    const int theirs = ends[1];
    std::thread reader([&] {
        std::vector<char> packet(4 * 1024 * 1024);
        for (;;) {
            // MSG_TRUNC: the packet's whole size, should it not fit.
            const ssize_t size = ::recv(ours, packet.data(), packet.size(), MSG_TRUNC);
            if (size <= 0) // 0 once no process holds the other end
                break;
            counted.writes << qint64(size);
            counted.out.append(packet.data(), qsizetype(std::min<std::size_t>(std::size_t(size), packet.size())));
        }
    });
    counted.run = run_levels_tool(arguments, folder, [theirs](QProcess &process) {
        process.setChildProcessModifier([theirs] { ::dup2(theirs, STDOUT_FILENO); });
    });
    ::close(theirs);
    reader.join();
    ::close(ours);
    return counted;
}
#endif

} // namespace

class TestLevelsOutputWrites : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(write_file(_dir.filePath(QStringLiteral("many.lvl")), _many_findings()));
    }

    void a_long_report_leaves_in_few_large_writes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("lines") << QStringLiteral("lines");
        QTest::newRow("json") << QStringLiteral("json");
        QTest::newRow("sarif") << QStringLiteral("sarif");
    }
    void a_long_report_leaves_in_few_large_writes()
    {
#ifndef Q_OS_LINUX
        QSKIP("counts the writes through a packet socket of Linux");
#else
        QFETCH(QString, format);
        const QStringList arguments{QStringLiteral("check"), QStringLiteral("--format"), format,
                                    QStringLiteral("many.lvl")};
        const ToolRun piped = run_levels_tool(arguments, _dir.path());
        QCOMPARE(piped.status, 0);
        QVERIFY(piped.out.size() > 8 * LARGE_WRITE);

        const CountedRun counted = _run_counting_writes(arguments, _dir.path());
        QVERIFY2(counted.run.err == piped.err, counted.run.err.constData());
        QCOMPARE(counted.run.status, piped.status);
        QVERIFY(counted.out == piped.out);
        // Sent while the report was made, not all at its end (held whole, it
        // would be one packet too large for the socket, refused as such).
        QVERIFY2(counted.writes.size() > 1, qPrintable(QString::number(counted.writes.size())));
        for (qsizetype i = 0; i + 1 < counted.writes.size(); ++i)
            QVERIFY2(counted.writes[i] >= LARGE_WRITE,
                     qPrintable(QStringLiteral("write %1 of %2 carries %3 bytes")
                                    .arg(i + 1)
                                    .arg(counted.writes.size())
                                    .arg(counted.writes[i])));
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelsOutputWrites)
#include "test_levels_output_writes.moc"
