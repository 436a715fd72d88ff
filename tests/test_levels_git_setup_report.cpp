// The exit status of razirava-levels git-setup's report (no PATTERN), which a
// CI job reads: 2 when an attributes file it must read cannot be read, with
// the one error line that says which, whatever else the repository holds.

#include "git_test_case.h"

#include <QDir>
#include <QTest>

namespace {

const QString SETUP = QStringLiteral("git-setup");

} // namespace

class TestLevelsGitSetupReport : public GitTestCase
{
    Q_OBJECT
private Q_SLOTS:

    void unreadable_attributes_are_status_2_data()
    {
        QTest::addColumn<QString>("name");      // from the home
        QTest::addColumn<QString>("kind");      // what stands there
        QTest::addColumn<bool>("user_file");    // core.attributesFile names it, else it is .gitattributes
        QTest::addColumn<QByteArray>("reason"); // the end of the line; empty: any words
        const QByteArray too_large = "it is 100 MiB or larger, and git ignores such an attributes file";
        QTest::newRow(".gitattributes is a folder") << QStringLiteral("repo/.gitattributes") << QStringLiteral("folder")
                                                    << false << QByteArray("it is a folder, not a file");
        QTest::newRow("core.attributesFile is a folder") << QStringLiteral("attributes") << QStringLiteral("folder")
                                                         << true << QByteArray("it is a folder, not a file");
        QTest::newRow(".gitattributes of 100 MiB")
            << QStringLiteral("repo/.gitattributes") << QStringLiteral("100 MiB") << false << too_large;
        QTest::newRow("core.attributesFile of 100 MiB")
            << QStringLiteral("attributes") << QStringLiteral("100 MiB") << true << too_large;
#ifdef Q_OS_UNIX
        // The system's own words for it differ; that there are some does not.
        QTest::newRow("core.attributesFile too long a name for the system")
            << QString(300, QLatin1Char('a')) << QStringLiteral("nothing") << true << QByteArray();
#endif
    }

    // The report's readings are all or nothing: a file it could not read may
    // name the drivers, so no answer about them is given, and the status is
    // that of trouble (2), not of a set-up that is fine (0) or lacking (1).
    void unreadable_attributes_are_status_2()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, user_file);
        QFETCH(QByteArray, reason);
        QVERIFY(repo().commit(QStringLiteral("levels/01.txt"), sample_level_text(), QStringLiteral("a level")));
        // A set-up that would otherwise be complete: drivers and attributes.
        QCOMPARE(repo().tool({SETUP, QStringLiteral("*.txt")}).status, 0);
        QVERIFY(repo().commit_all(QStringLiteral("attributes")));
        const QString place = repo().home_path(name);
        if (user_file)
            QVERIFY(repo().git({QStringLiteral("config"), QStringLiteral("core.attributesFile"), place}).status == 0);
        else
            QVERIFY(QFile::remove(place));
        if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(place));
        } else if (kind == QStringLiteral("100 MiB")) {
            // Sparse where the file system allows: only its size matters.
            QFile file(place);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(100 * 1024 * 1024));
        }

        const ToolRun run = repo().tool({SETUP});
        const QByteArray file = user_file ? place.toUtf8() : QByteArray(".gitattributes");
        const QByteArray start = "razirava-levels: git-setup: " + file + " could not be read: ";
        QVERIFY2(run.err.startsWith(start) && run.err.count('\n') == 1, run.err);
        if (reason.isEmpty())
            QVERIFY2(run.err.size() > start.size() + 1, run.err);
        else
            QCOMPARE(run.err, start + reason + '\n');
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.status, 2);
    }
};

QTEST_GUILESS_MAIN(TestLevelsGitSetupReport)
#include "test_levels_git_setup_report.moc"
#include "moc_git_test_case.cpp"
