// The editor's start-up before it opens anything: a program started with a
// standard stream closed (by a launcher, a service manager, `razirava >&-`)
// must not write its messages into the next file it opens, which would
// otherwise take the stream's number.

#include "process_setup.h"

#include "child_role.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

extern char **environ;

using namespace ow;

namespace {

// This program started again with some of its standard streams closed.
const QByteArray STARTED_ROLE = "started with streams closed";
// The file it opens, as the editor opens its settings.
const char *const FILE_VARIABLE = "RAZIRAVA_TEST_OPENED_FILE";
// Its exit statuses: what reading standard input met.
enum : int { INPUT_AT_END = 0, INPUT_FAILED = 3, FILE_NOT_OPENED = 4, NOT_STARTED = 5 };

#ifdef Q_OS_UNIX
// The editor's first steps: the streams made safe, then a file opened and,
// while it is open, something written to each output stream.
int _start_as_the_editor_does()
{
    open_standard_streams();
    QFile opened(qEnvironmentVariable(FILE_VARIABLE));
    if (!opened.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FILE_NOT_OPENED;
    opened.write("settings\n");
    [[maybe_unused]] ssize_t ignored = ::write(1, "out\n", 4);
    ignored = ::write(2, "err\n", 4);
    char byte;
    const bool at_end = ::read(0, &byte, 1) == 0;
    opened.close();
    return at_end ? INPUT_AT_END : INPUT_FAILED;
}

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
public:
    static void initMain()
    {
#ifdef Q_OS_UNIX
        if (child_role() == STARTED_ROLE)
            std::exit(_start_as_the_editor_does());
#endif
    }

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

    // Started with `closed` closed, the program's file holds only its own
    // text, each open stream gets what was written to it (a closed one gives
    // it to the null device), and reading standard input meets its end
    // instead of an error.
    void closed_streams_stay_out_of_files()
    {
#ifdef Q_OS_UNIX
        QFETCH(QList<int>, closed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("settings"));
        // Made before the fork: the child only closes, duplicates and runs.
        const std::string program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
        std::vector<std::string> variables{std::string(CHILD_ROLE_VARIABLE) + '=' + STARTED_ROLE.toStdString(),
                                           std::string(FILE_VARIABLE) + '=' + QFile::encodeName(file).toStdString()};
        for (char **variable = environ; *variable; ++variable)
            variables.emplace_back(*variable);
        std::vector<char *> envp;
        for (std::string &variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};

        int in[2], out[2], err[2];
        QVERIFY(::pipe(in) == 0 && ::pipe(out) == 0 && ::pipe(err) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
                ::_exit(NOT_STARTED);
            for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                ::close(fd);
            for (const int fd : closed)
                ::close(fd);
            ::execve(argv[0], argv, envp.data());
            ::_exit(NOT_STARTED);
        }
        QVERIFY(child > 0);
        for (const int fd : {in[0], in[1], out[1], err[1]})
            ::close(fd);
        const QByteArray out_text = _read_all(out[0]);
        const QByteArray err_text = _read_all(err[0]);
        for (const int fd : {out[0], err[0]})
            ::close(fd);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), int(INPUT_AT_END));

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("settings\n"));
        QCOMPARE(out_text, closed.contains(1) ? QByteArray() : QByteArray("out\n"));
        QCOMPARE(err_text, closed.contains(2) ? QByteArray() : QByteArray("err\n"));
#else
        QSKIP("standard streams are descriptors 0, 1 and 2 on POSIX only");
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelProcessSetup)
#include "test_level_process_setup.moc"
