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
        QTest::addColumn<QString>("folder"); // made where a file should be, from the home
        QTest::addColumn<bool>("user_file"); // core.attributesFile names it
        QTest::addColumn<QByteArray>("error");
        QTest::newRow(".gitattributes is a folder")
            << QStringLiteral("repo/.gitattributes") << false
            << QByteArray("razirava-levels: git-setup: .gitattributes could not be read: ");
        QTest::newRow("core.attributesFile is a folder")
            << QStringLiteral("attributes") << true << QByteArray("razirava-levels: git-setup: ");
    }

    // The report's readings are all or nothing: a file it could not read may
    // name the drivers, so no answer about them is given, and the status is
    // that of trouble (2), not of a set-up that is fine (0) or lacking (1).
    void unreadable_attributes_are_status_2()
    {
        QFETCH(QString, folder);
        QFETCH(bool, user_file);
        QFETCH(QByteArray, error);
        QVERIFY(repo().commit(QStringLiteral("levels/01.txt"), sample_level_text(), QStringLiteral("a level")));
        // A set-up that would otherwise be complete: drivers and attributes.
        QCOMPARE(repo().tool({SETUP, QStringLiteral("*.txt")}).status, 0);
        QVERIFY(repo().commit_all(QStringLiteral("attributes")));
        const QString place = repo().home_path(folder);
        if (user_file) {
            QVERIFY(repo().git({QStringLiteral("config"), QStringLiteral("core.attributesFile"), place}).status == 0);
        } else {
            QVERIFY(QFile::remove(place));
        }
        QVERIFY(QDir().mkpath(place));

        const ToolRun run = repo().tool({SETUP});
        QVERIFY2(run.err.startsWith(error) && run.err.count('\n') == 1, run.err);
        QVERIFY2(run.err.contains(QFileInfo(folder).fileName().toUtf8() + ' ')
                     || run.err.contains(QFileInfo(folder).fileName().toUtf8() + ':'),
                 run.err);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.status, 2);
    }
};

QTEST_GUILESS_MAIN(TestLevelsGitSetupReport)
#include "test_levels_git_setup_report.moc"
#include "moc_git_test_case.cpp"
