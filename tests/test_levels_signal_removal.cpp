// The registry of files that a fatal signal removes (temporary_file.h),
// called directly: each case runs in a child process of its own, which the
// signal then ends, and the test looks at what the child left behind.

#include "attributes_file.h"
#include "temporary_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// What a child does before a signal ends it.
enum class Before {
    REGISTERED,
    UNREGISTERED,
    TEMPORARY_FILE,
    REGISTERED_AFTER_THE_LAST_ONE_LEFT,
    REGISTERED_WHILE_ANOTHER_FILE_WAS_RENAMED,
    LOCK_LET_GO_THEN_TAKEN_BY_ANOTHER_RUN,
};

// Makes `name` (with O_EXCL, as the registry asks) and leaves it empty.
bool _create(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 && ::close(fd) == 0;
}

// In the child: 0 when everything went as planned up to the signal, which
// ends it unless something kept the handler from its work; 125 otherwise.
int _child(Before before, const QByteArray &folder, int signal)
{
    using namespace ow::levels;
    remove_temporary_files_on_fatal_signals();
    const QByteArray name = folder + "/lock";
    switch (before) {
    case Before::REGISTERED:
        if (!_create(name) || register_removal_on_signal(name) < 0)
            return 125;
        break;
    case Before::UNREGISTERED: {
        if (!_create(name))
            return 125;
        const int registration = register_removal_on_signal(name);
        if (registration < 0)
            return 125;
        unregister_removal_on_signal(registration);
        break;
    }
    case Before::TEMPORARY_FILE: {
        // Held open and never committed while the signal comes.
        static TemporaryFile file(name);
        if (file.handle() < 0 || !file.name().startsWith(name + '.'))
            return 125;
        break;
    }
    case Before::REGISTERED_AFTER_THE_LAST_ONE_LEFT: {
        // The registry full (a path that is never made takes a place as
        // well as any): the next one is refused until one leaves.
        int last = -1;
        for (int k = 0; k < 1024; ++k)
            if ((last = register_removal_on_signal(folder + "/never")) < 0)
                return 125;
        if (register_removal_on_signal(name) >= 0 || TemporaryFile(name).handle() >= 0)
            return 125;
        unregister_removal_on_signal(last);
        if (!_create(name) || register_removal_on_signal(name) < 0)
            return 125;
        break;
    }
    case Before::REGISTERED_WHILE_ANOTHER_FILE_WAS_RENAMED: {
        // As merge's copies of piped versions stay registered while OUT is
        // written aside and renamed into place.
        if (!_create(name) || register_removal_on_signal(name) < 0)
            return 125;
        TemporaryFile picture(folder + "/picture.png");
        if (picture.handle() < 0 || !picture.commit(false))
            return 125;
        break;
    }
    case Before::LOCK_LET_GO_THEN_TAKEN_BY_ANOTHER_RUN: {
        // A git-setup that gave up removes its lock; the lock another run
        // then takes is that run's, which a signal here must leave alone.
        {
            AttributesLock lock(QFile::decodeName(folder + "/attributes"));
            if (QString error; !lock.acquire(&error))
                return 125;
        }
        if (!_create(folder + "/attributes.lock"))
            return 125;
        break;
    }
    }
    ::raise(signal);
    return 0;
}

// In the child: a thread that makes and removes temporary files without end
// (as render's workers do, picture after picture) is the only one that takes
// SIGTERM, so that the signal lands in it, often while it is registering a
// file; a byte on `ready` once it is under way. Ends only by the signal.
[[noreturn]] void _churning_child(const QByteArray &folder, int ready)
{
    using namespace ow::levels;
    remove_temporary_files_on_fatal_signals();
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    std::thread churn([&] {
        pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
        for (int made = 1;; ++made) {
            const TemporaryFile file(folder + "/picture.png");
            if (file.handle() < 0)
                ::_exit(125);
            if (made == 100 && ::write(ready, "!", 1) != 1)
                ::_exit(125);
        }
    });
    churn.join();
    ::_exit(125);
}
#endif

} // namespace

class TestLevelsSignalRemoval : public QObject
{
    Q_OBJECT
private slots:
    void a_signal_removes_what_is_registered_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QStringList>("left");
#ifdef Q_OS_UNIX
        for (const auto &[name, signal] :
             {std::pair{"SIGHUP", SIGHUP}, std::pair{"SIGINT", SIGINT}, std::pair{"SIGPIPE", SIGPIPE},
              std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGXCPU", SIGXCPU}, std::pair {
                  "SIGXFSZ",
                  SIGXFSZ
              }})
            QTest::addRow("registered, %s", name) << int(Before::REGISTERED) << signal << QStringList();
        QTest::newRow("unregistered") << int(Before::UNREGISTERED) << SIGTERM << QStringList{QStringLiteral("lock")};
        QTest::newRow("a temporary file") << int(Before::TEMPORARY_FILE) << SIGINT << QStringList();
        QTest::newRow("registered once the registry had room again")
            << int(Before::REGISTERED_AFTER_THE_LAST_ONE_LEFT) << SIGHUP << QStringList();
        QTest::newRow("registered while another file was renamed into place")
            << int(Before::REGISTERED_WHILE_ANOTHER_FILE_WAS_RENAMED) << SIGINT
            << QStringList{QStringLiteral("picture.png")};
        QTest::newRow("a lock let go, then taken by another run")
            << int(Before::LOCK_LET_GO_THEN_TAKEN_BY_ANOTHER_RUN) << SIGTERM
            << QStringList{QStringLiteral("attributes.lock")};
#endif
    }
    void a_signal_removes_what_is_registered()
    {
#ifndef Q_OS_UNIX
        QSKIP("signals are Unix's");
#else
        QFETCH(int, before);
        QFETCH(int, signal);
        QFETCH(QStringList, left);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray native = QFile::encodeName(folder.path());
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(_child(Before(before), native, signal));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("the child ended with %1").arg(WEXITSTATUS(status))));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), left);
#endif
    }

    // A run that makes more files one after another than the registry holds
    // at once (render of a large pack: a temporary file per picture) never
    // runs out of room: a file renamed into place or dropped, a lock let go
    // and a registration ended each give their place back, and nothing is left but
    // what was renamed into place; only 1,024 at once are refused.
    void files_one_after_another_never_fill_the_registry()
    {
#ifndef Q_OS_UNIX
        QSKIP("the registry is Unix's");
#else
        using namespace ow::levels;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray target = QFile::encodeName(folder.filePath(QStringLiteral("picture.png")));
        // Twice the registry's 1,024 places of each kind.
        for (int k = 0; k < 4096; ++k) {
            TemporaryFile file(target);
            QVERIFY2(file.handle() >= 0, qPrintable(QStringLiteral("file %1: %2").arg(k).arg(file.error())));
            QVERIFY(file.name().startsWith(target + '.'));
            QVERIFY(QFile::exists(QFile::decodeName(file.name())));
            if (k % 2 == 1)
                QVERIFY2(file.commit(false), qPrintable(file.error()));
        }
        for (int k = 0; k < 2048; ++k) {
            const int registration = register_removal_on_signal(target);
            QVERIFY(registration >= 0);
            unregister_removal_on_signal(registration);
        }
        // A lock let go (as git-setup's when it gives up) is gone, and so is
        // its registration.
        const QString attributes = folder.filePath(QStringLiteral("attributes"));
        for (int k = 0; k < 2048; ++k) {
            {
                AttributesLock lock(attributes);
                QString error;
                QVERIFY2(lock.acquire(&error), qPrintable(error));
            }
            QVERIFY(!QFile::exists(attributes + QStringLiteral(".lock")));
        }
        QVERIFY(TemporaryFile(target).handle() >= 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("picture.png")});

        // Full (a path never made takes a place as well as any), it says so.
        QList<int> held;
        for (int k = 0; k < 1024; ++k) {
            held << register_removal_on_signal(target + ".never");
            QVERIFY(held.last() >= 0);
        }
        const TemporaryFile refused(target);
        QCOMPARE(refused.handle(), -1);
        QCOMPARE(refused.error(), QStringLiteral("too many temporary files at once"));
        for (const int registration : held)
            unregister_removal_on_signal(registration);
#endif
    }

    // Ctrl+C or kill in the middle of writing pictures ends the run, and no
    // temporary file is left, whatever the thread the signal lands in was
    // doing; it never hangs the process in the handler. A signal that lands
    // while a file is being registered waits until it is, so a few rounds
    // land one there.
    void a_signal_while_files_are_registered_ends_the_process()
    {
#ifndef Q_OS_UNIX
        QSKIP("signals are Unix's");
#else
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray native = QFile::encodeName(folder.path());
        for (int round = 0; round < 50; ++round) {
            int ready[2];
            QCOMPARE(::pipe(ready), 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(ready[0]);
                _churning_child(native, ready[1]);
            }
            ::close(ready[1]);
            char byte = 0;
            const bool under_way = ::read(ready[0], &byte, 1) == 1;
            ::close(ready[0]);
            QCOMPARE(::kill(child, SIGTERM), 0);
            int status = 0;
            pid_t ended = 0;
            // A limit against a hung child, not a speed requirement.
            const QDeadlineTimer limit(30000);
            while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !limit.hasExpired())
                QThread::msleep(5);
            if (ended == 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                QFAIL(qPrintable(QStringLiteral("round %1: the child hung after SIGTERM").arg(round)));
            }
            QCOMPARE(ended, child);
            QVERIFY2(under_way, "the child made no temporary files");
            QVERIFY2(WIFSIGNALED(status),
                     qPrintable(QStringLiteral("the child ended with %1").arg(WEXITSTATUS(status))));
            QCOMPARE(WTERMSIG(status), SIGTERM);
            QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelsSignalRemoval)
#include "test_levels_signal_removal.moc"
