#pragma once
// A test program that runs itself again as a child process, to do there
// what the test process cannot do to itself: run short of descriptors, or
// live in a namespace of its own. The child is the same program with an
// environment variable naming its role; the test class's initMain(), which
// runs before anything else, hands the process over to that role.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

inline const char *const CHILD_ROLE_VARIABLE = "RAZIRAVA_TEST_CHILD_ROLE";

// The role this process was started in; empty in the test process itself.
inline QByteArray child_role()
{
    return qgetenv(CHILD_ROLE_VARIABLE);
}

// Starts this program in `role` with `arguments`, through `wrapper` (a
// program that runs the rest of its arguments) when one is given.
inline void start_child(QProcess &child, const QByteArray &role, const QStringList &wrapper = {},
                        const QStringList &arguments = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CHILD_ROLE_VARIABLE), QString::fromLatin1(role));
    child.setProcessEnvironment(environment);
    QStringList command = wrapper;
    command << QCoreApplication::applicationFilePath() << arguments;
    child.setProgram(command.takeFirst());
    child.setArguments(command);
    child.start();
}

// The child's next line of output without its line end; empty when none
// comes within `ms`.
inline QByteArray read_child_line(QProcess &child, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!child.canReadLine()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0 || !child.waitForReadyRead(static_cast<int>(left)))
            return child.canReadLine() ? child.readLine().trimmed() : QByteArray();
    }
    return child.readLine().trimmed();
}
