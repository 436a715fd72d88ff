// The editor's start-up before it opens anything: a program started with a
// standard stream closed (by a launcher, a service manager, `razirava >&-`)
// must not write its messages into the next file it opens, which would
// otherwise take the stream's number.

#include "process_setup.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace ow;

namespace {

#ifdef Q_OS_UNIX
// All that a descriptor has to say until its writers are gone.
QByteArray _read_all(int fd)
{
    QByteArray bytes;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}
#endif

} // namespace

class TestLevelProcessSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closed_streams_stay_out_of_files_data()
    {
        QTest::addColumn<QList<int>>("closed");
        QTest::newRow("none closed") << QList<int>{};
        QTest::newRow("standard input") << QList<int>{0};
        QTest::newRow("standard output") << QList<int>{1};
        QTest::newRow("standard error") << QList<int>{2};
        QTest::newRow("input and error") << QList<int>{0, 2};
        QTest::newRow("all three") << QList<int>{0, 1, 2};
    }

    // A child started with `closed` closed opens a file, as the editor
    // opens its settings, and writes to both output streams while it is
    // open: the file holds only its own text, each open stream gets what was
    // written to it (a closed one gives it to the null device), and reading
    // standard input meets its end instead of an error.
    void closed_streams_stay_out_of_files()
    {
#ifdef Q_OS_UNIX
        QFETCH(QList<int>, closed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("settings"));
        int in[2], out[2], err[2], report[2];
        QVERIFY(::pipe(in) == 0 && ::pipe(out) == 0 && ::pipe(err) == 0 && ::pipe(report) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
                ::_exit(70);
            for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1], report[0]})
                ::close(fd);
            for (const int fd : closed)
                ::close(fd);
            open_standard_streams();
            QFile opened(file);
            if (!opened.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                ::_exit(71);
            opened.write("settings\n");
            [[maybe_unused]] ssize_t ignored = ::write(1, "out\n", 4);
            ignored = ::write(2, "err\n", 4);
            char byte;
            const char *input = ::read(0, &byte, 1) == 0 ? "end" : "error";
            ignored = ::write(report[1], input, std::strlen(input));
            opened.close();
            ::_exit(0);
        }
        QVERIFY(child > 0);
        for (const int fd : {in[0], in[1], out[1], err[1], report[1]})
            ::close(fd);
        const QByteArray out_text = _read_all(out[0]);
        const QByteArray err_text = _read_all(err[0]);
        const QByteArray input = _read_all(report[0]);
        for (const int fd : {out[0], err[0], report[0]})
            ::close(fd);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("settings\n"));
        QCOMPARE(out_text, closed.contains(1) ? QByteArray() : QByteArray("out\n"));
        QCOMPARE(err_text, closed.contains(2) ? QByteArray() : QByteArray("err\n"));
        QCOMPARE(input, QByteArray("end"));
#else
        QSKIP("standard streams are descriptors 0, 1 and 2 on POSIX only");
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelProcessSetup)
#include "test_level_process_setup.moc"
