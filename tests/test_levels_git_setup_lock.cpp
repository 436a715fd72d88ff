// razirava-levels git-setup ended by a real signal while it holds the lock
// of an attributes file: the lock goes with it, as git's own locks do, so
// the next run does not wait for it and ask for it to be removed by hand;
// and git's lock on a config file, which another writer holds for a moment,
// is waited for.

#include "git_test_case.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

namespace {

const QString SETUP = QStringLiteral("git-setup");

#ifdef Q_OS_UNIX
// Whether the process `pid` has ended: gone, or a zombie no one has reaped
// yet (not every container's first process reaps the orphans it is given).
bool _ended(pid_t pid)
{
#ifdef Q_OS_LINUX
    const QByteArray stat = read_file(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype name_end = stat.lastIndexOf(')');
    return stat == "<unreadable>" || (name_end >= 0 && stat.mid(name_end + 2, 1) == "Z");
#else
    return ::kill(pid, 0) != 0;
#endif
}

QString _shell_quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}
#endif

} // namespace

class TestLevelsGitSetupLock : public GitTestCase
{
    Q_OBJECT

#ifdef Q_OS_UNIX
    // A `git` for the front of PATH, in the home's "fake bin" (the folder
    // returned; empty when it could not be made): asked for `setting` while
    // the shell test `when` holds, it runs `action` (the real git is
    // $REAL_GIT there); everything else it hands to the real git.
    QString _fake_git(const QString &setting, const QString &when, const QString &action)
    {
        const QString bin = repo().home() + QStringLiteral("/fake bin");
        const QString script =
            QStringLiteral(
                "#!/bin/sh\n"
                "REAL_GIT=%1\n"
                "for argument; do\n"
                "  if [ \"$argument\" = %2 ] && %3; then\n"
                "%4"
                "  fi\n"
                "done\n"
                "exec \"$REAL_GIT\" \"$@\"\n")
                .arg(_shell_quoted(QStandardPaths::findExecutable(QStringLiteral("git"))), setting, when, action);
        const QString git = bin + QStringLiteral("/git");
        if (!QDir().mkpath(bin) || !write_file(git, script.toUtf8())
            || !QFile::setPermissions(git, QFile::ReadOwner | QFile::ExeOwner))
            return {};
        return bin;
    }
#endif

private Q_SLOTS:

#ifdef Q_OS_UNIX
    void a_signal_removes_the_lock_data()
    {
        QTest::addColumn<bool>("global");
        QTest::addColumn<bool>("linked"); // the user's attributes file a link into a dotfiles folder
        QTest::addColumn<int>("signal");
        for (const auto &[name, signal] : {std::pair{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
            QTest::addRow(".gitattributes, %s", name) << false << false << signal;
            QTest::addRow("the user's attributes, %s", name) << true << false << signal;
        }
        QTest::newRow("the user's attributes through a link, SIGTERM") << true << true << int(SIGTERM);
    }

    // Held inside the lock by a git that does not answer its first config
    // call (it tells the test it has been asked, then waits), the run is
    // ended by a signal: no lock is left, nothing half-done is written, and
    // the next run sets up at once.
    void a_signal_removes_the_lock()
    {
        QFETCH(bool, global);
        QFETCH(bool, linked);
        QFETCH(int, signal);
        const QString home = repo().home();
        QString attributes =
            global ? home + QStringLiteral("/.config/git/attributes") : repo().path(QStringLiteral(".gitattributes"));
        if (linked) {
            QVERIFY(QDir().mkpath(home + QStringLiteral("/dotfiles")) && QDir().mkpath(QFileInfo(attributes).path()));
            QVERIFY(QFile::link(home + QStringLiteral("/dotfiles/attributes"), attributes));
            attributes = home + QStringLiteral("/dotfiles/attributes");
        }
        const QString lock = attributes + QStringLiteral(".lock");

        // A git on PATH before the real one: the first setting it is asked
        // for, it writes its process id to `asked` and then waits, writing a
        // byte now and then, so that it ends (on a broken pipe) soon after
        // the run that started it.
        const QString asked = home + QStringLiteral("/asked");
        const QString bin = _fake_git(QStringLiteral("merge.razirava.name"), QStringLiteral("true"),
                                      QStringLiteral("    echo $$ > %1\n"
                                                     "    while printf x; do sleep 0.05; done\n"
                                                     "    exit 1\n")
                                          .arg(_shell_quoted(asked)));
        QVERIFY(!bin.isEmpty());

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(repo().top());
        // Whatever the test was started with, the run gets each signal's default.
        run.setChildProcessModifier([] {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int each : {SIGINT, SIGTERM, SIGHUP})
                std::signal(each, SIG_DFL);
        });
        QStringList arguments{SETUP, QStringLiteral("levels/*.txt")};
        if (global)
            arguments.insert(1, QStringLiteral("--global"));
        run.start(LEVELS_TOOL_PATH, arguments);
        QVERIFY(run.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(asked).size() > 0 || run.state() == QProcess::NotRunning, 60000);
        QVERIFY2(run.state() == QProcess::Running, run.readAllStandardError().constData());
        QVERIFY(QFileInfo::exists(lock));

        QCOMPARE(::kill(pid_t(run.processId()), signal), 0);
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFileInfo::exists(lock));
        QVERIFY(!QFileInfo::exists(attributes));
        if (linked)
            QVERIFY(QFileInfo(home + QStringLiteral("/.config/git/attributes")).isSymLink());
        // The waiting git ends with the run's pipe; it must not outlive the test.
        const pid_t waiting = pid_t(read_file(asked).trimmed().toInt());
        QVERIFY(waiting > 0);
        QTRY_VERIFY_WITH_TIMEOUT(_ended(waiting), 60000);

        const ToolRun again = repo().tool(arguments);
        QCOMPARE(again.err, QByteArray());
        QCOMPARE(again.status, 0);
        QCOMPARE(read_file(attributes), QByteArray("levels/*.txt merge=razirava diff=razirava -whitespace\n"));
        QVERIFY(!QFileInfo::exists(lock));
    }

    void waits_for_the_config_lock_data()
    {
        QTest::addColumn<bool>("global");
        QTest::newRow("the repository's config") << false;
        QTest::newRow("the global config") << true;
    }

    // Another writer holds the config file's lock when a driver setting is
    // written (a git-setup in a linked worktree, which shares the config):
    // git refuses that one setting at once, and git-setup asks again
    // rather than stop half set up.
    void waits_for_the_config_lock()
    {
        QFETCH(bool, global);
        const QString home = repo().home();
        const QString config =
            global ? home + QStringLiteral("/.gitconfig") : repo().path(QStringLiteral(".git/config"));
        // A git on PATH before the real one: the first time it is asked for
        // the driver's command, it takes the config file's lock as another
        // writer would, lets the real git meet it, then lets it go.
        const QString met = home + QStringLiteral("/met");
        const QString bin =
            _fake_git(QStringLiteral("merge.razirava.driver"), QStringLiteral("[ ! -e %1 ]").arg(_shell_quoted(met)),
                      QStringLiteral("    : > %2.lock\n"
                                     "    \"$REAL_GIT\" \"$@\" 2> %1\n"
                                     "    status=$?\n"
                                     "    cat %1 >&2\n"
                                     "    rm -f %2.lock\n"
                                     "    exit $status\n")
                          .arg(_shell_quoted(met), _shell_quoted(config)));
        QVERIFY(!bin.isEmpty());
        QStringList arguments{SETUP, QStringLiteral("levels/*.txt")};
        if (global)
            arguments.insert(1, QStringLiteral("--global"));
        const ToolRun run = repo().tool(arguments, {}, [&bin](QProcess &process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
            process.setProcessEnvironment(env);
        });
        QVERIFY2(read_file(met).contains("could not lock config file"), read_file(met).constData());
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QVERIFY(read_file(config).contains("[merge \"razirava\"]"));
        QVERIFY(read_file(config).contains("\tdriver = "));
        QVERIFY(!QFileInfo::exists(config + QStringLiteral(".lock")));
    }
#endif
};

QTEST_GUILESS_MAIN(TestLevelsGitSetupLock)
#include "test_levels_git_setup_lock.moc"
#include "moc_git_test_case.cpp"
