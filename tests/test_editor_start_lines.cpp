// The editor's start-up lines, the address to set in the tester app, reach
// standard output while the editor runs even when that is a pipe or a file
// (a desktop launcher's log, `razirava | tee`), not only once it quits.

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString _editor()
{
    return QStringLiteral(EDITOR_PROGRAM);
}

} // namespace

class TestEditorStartLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void address_lines_arrive_while_it_runs()
    {
        QVERIFY2(QFileInfo(_editor()).isExecutable(), qPrintable(_editor() + QStringLiteral(" is not built")));
        // Settings, runtime and temporary files of the test's own, all gone
        // with the folder afterwards.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
            env.insert(QString::fromLatin1(name), home.path());

        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.setWorkingDirectory(home.path());
        editor.start(_editor(), {});
        QVERIFY(editor.waitForStarted());
        // The level server may find port 8000 taken and say so first; the
        // address lines come either way.
        QByteArrayList lines;
        const auto has_url = [&lines] { return !lines.isEmpty() && lines.last().startsWith("Ostrawick Level : "); };
        // A limit against an editor that never writes them, not a speed requirement.
        const QDeadlineTimer limit(60000);
        while (!has_url() && editor.state() == QProcess::Running && !limit.hasExpired()) {
            editor.waitForReadyRead(int(qMax<qint64>(1, limit.remainingTime())));
            while (editor.canReadLine() && !has_url()) {
                // Windows writes standard output in text mode: CR LF ends a line there.
                QByteArray line = editor.readLine();
                if (line.endsWith("\r\n"))
                    line.remove(line.size() - 2, 1);
                lines << line;
            }
        }
        const bool running = editor.state() == QProcess::Running;
        editor.kill();
        editor.waitForFinished();

        QVERIFY2(has_url(), lines.join().constData());
        QVERIFY2(running, "the editor had stopped");
        QVERIFY(lines.size() >= 2);
        const QByteArray address_line = lines[lines.size() - 2];
        const QByteArray prefix = "Current IP address : ";
        QVERIFY2(address_line.startsWith(prefix) && address_line.endsWith('\n'), address_line.constData());
        const QByteArray address = address_line.mid(prefix.size()).chopped(1);
        QVERIFY(!address.isEmpty());
        QCOMPARE(lines.last(), "Ostrawick Level : http://" + address + ":8000/owlevel.txt\n");
    }
};

QTEST_GUILESS_MAIN(TestEditorStartLines)
#include "test_editor_start_lines.moc"
