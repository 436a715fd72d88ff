// The editor started where no window can be shown (over ssh, from a
// service): one line saying so and exit status 1, before it sets anything up
// (its preferences, its level server), instead of Qt's abort and core dump.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The editor is built beside razirava-levels.
QString _editor()
{
    return QFileInfo(QStringLiteral(LEVELS_TOOL)).dir().filePath(QStringLiteral("razirava"));
}

} // namespace

class TestEditorWithoutDisplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void says_so_in_one_line_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArray>("why");
        QTest::addRow("no display at all") << QString() << QByteArray("DISPLAY and WAYLAND_DISPLAY are unset");
        QTest::addRow("a display that is not there")
            << QStringLiteral(":nonexistent") << QByteArray("the display :nonexistent cannot be reached");
        QTest::addRow("an X server that does not run")
            << QStringLiteral(":4095") << QByteArray("the display :4095 cannot be reached");
    }
    void says_so_in_one_line()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("Windows and macOS always have their own display");
#endif
        QFETCH(QString, display);
        QFETCH(QByteArray, why);
        QVERIFY2(QFileInfo(_editor()).isExecutable(), qPrintable(_editor() + QStringLiteral(" is not built")));
        // A home, settings and runtime folder of the test's own: no Wayland
        // compositor of whoever runs the tests is found there, and nothing
        // the editor might write lands anywhere else.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.start(_editor(), {});
        // A limit against an editor that started after all, not a speed requirement.
        const bool finished = editor.waitForFinished(120000);
        if (!finished) {
            editor.kill();
            editor.waitForFinished();
        }
        QVERIFY2(finished, "the editor did not stop");
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 1);
        const QByteArray err = editor.readAllStandardError();
        QVERIFY2(err.startsWith("razirava: the editor needs a graphical session, and " + why + ';'), err.constData());
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(err.endsWith('\n'));
        // The level server announces itself on standard output when it
        // starts; it never did, and the editor wrote nothing of its own.
        QCOMPARE(editor.readAllStandardOutput(), QByteArray());
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestEditorWithoutDisplay)
#include "test_editor_without_display.moc"
