// The tracked files razirava-levels git-setup's report reads, with real git:
// every file of the index (no link, which git merges itself), those a
// sparse checkout leaves out of the work tree too, and in the memory of one
// file however large the files that are no level.

#include "git_test_case.h"
#include "sanitized.h"

#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

const QString SETUP = QStringLiteral("git-setup");

QByteArray _uncovered(const QByteArray &path)
{
    return path + ": a level file that no attribute line gives the 'razirava' merge driver\n";
}

#ifdef Q_OS_UNIX
// 1 MiB of letters that are no cell, a space every 1,970 of them: the
// editor's reader finds the level's cells spread over the whole file, and
// nearly every character is a finding of its own.
QByteArray _notes_of_a_mebibyte()
{
    const QByteArray letters = "abcdfhijklmnopqrstuwxyz";
    QByteArray text(1024 * 1024, ' ');
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i % 1970 != 0)
            text[i] = letters[i % letters.size()];
    return text;
}
#endif

} // namespace

class TestLevelsGitSetupTracked : public GitTestCase
{
    Q_OBJECT
private Q_SLOTS:

    void report_reads_the_index_data()
    {
        QTest::addColumn<QStringList>("leave_out"); // the git command that leaves pack/ out of the work tree
        QTest::newRow("a sparse checkout in cone mode")
            << QStringList{QStringLiteral("sparse-checkout"), QStringLiteral("set"), QStringLiteral("--cone"),
                           QStringLiteral("levels")};
        // git ls-files expands the index's folder entries to their files.
        QTest::newRow("a sparse index") << QStringList{QStringLiteral("sparse-checkout"), QStringLiteral("set"),
                                                       QStringLiteral("--cone"), QStringLiteral("--sparse-index"),
                                                       QStringLiteral("levels")};
        QTest::newRow("a sparse checkout by patterns")
            << QStringList{QStringLiteral("sparse-checkout"), QStringLiteral("set"), QStringLiteral("--no-cone"),
                           QStringLiteral("/*"), QStringLiteral("!/pack/")};
    }

    // A designer's sparse clone holds one world; the report still names the
    // uncovered level of another, as a full clone's does, and still not a
    // text file that is no level.
    void report_reads_the_index()
    {
        QFETCH(QStringList, leave_out);
        QCOMPARE(repo().tool({SETUP, QStringLiteral("levels/*.txt")}).status, 0);
        QVERIFY(repo().write(QStringLiteral("levels/01.txt"), sound_level()));
        QVERIFY(repo().write(QStringLiteral("pack/world 2/07.txt"), sound_level()));
        QVERIFY(repo().write(QStringLiteral("pack/world 2/README.txt"), "World two\n"));
        QVERIFY(repo().commit_all(QStringLiteral("levels")));
        const ToolRun full = repo().tool({SETUP});
        QCOMPARE(full.status, 1);
        QVERIFY2(full.out.startsWith(_uncovered("pack/world 2/07.txt") + "merge driver 'razirava'"), full.out);

        const ToolRun sparse = repo().git(leave_out);
        QVERIFY2(sparse.status == 0, sparse.err);
        QVERIFY(!QFileInfo::exists(repo().path(QStringLiteral("pack"))));
        QVERIFY(QFileInfo::exists(repo().path(QStringLiteral("levels/01.txt"))));
        const ToolRun run = repo().tool({SETUP});
        QCOMPARE(run.out, full.out);
        QCOMPARE(run.err, full.err);
        QCOMPARE(run.status, 1);
        QVERIFY(!QFileInfo::exists(repo().path(QStringLiteral("pack"))));
    }

#ifdef Q_OS_UNIX
    // A tracked symbolic link to a level is merged by git as a link, never
    // by a driver, so it is no level file to set up: not named, whatever it
    // leads to.
    void report_names_no_link()
    {
        QCOMPARE(repo().tool({SETUP, QStringLiteral("levels/*.txt")}).status, 0);
        QVERIFY(repo().write(QStringLiteral("levels/01.txt"), sound_level()));
        QVERIFY(QDir().mkpath(repo().path(QStringLiteral("pack"))));
        QVERIFY(QFile::link(QStringLiteral("../levels/01.txt"), repo().path(QStringLiteral("pack/01.txt"))));
        QVERIFY(repo().commit_all(QStringLiteral("levels")));
        const ToolRun run = repo().tool({SETUP});
        QCOMPARE(run.err, QByteArray());
        QVERIFY2(run.out.startsWith("merge driver 'razirava': configured"), run.out);
        QCOMPARE(run.status, 0);
    }

    // A tracked megabyte of notes is looked at in about its own memory, not
    // a list of its million findings (a third of a gigabyte).
    void report_holds_one_file_at_a_time()
    {
        if (SANITIZED)
            QSKIP("a sanitizer's shadow memory does not fit under a data limit");
        QCOMPARE(repo().tool({SETUP, QStringLiteral("levels/*.txt")}).status, 0);
        QVERIFY(repo().write(QStringLiteral("notes.txt"), _notes_of_a_mebibyte()));
        QVERIFY(repo().write(QStringLiteral("levels/01.txt"), sound_level()));
        QVERIFY(repo().commit_all(QStringLiteral("notes")));
        const ToolRun run = repo().tool({SETUP}, {}, [](QProcess &process) {
            process.setChildProcessModifier([] {
                const rlimit limit{64 * 1024 * 1024, 64 * 1024 * 1024};
                ::setrlimit(RLIMIT_DATA, &limit);
            });
        });
        QVERIFY2(run.status == 1, QByteArray::number(run.status) + run.err);
        QVERIFY2(run.out.startsWith(_uncovered("notes.txt") + "merge driver 'razirava'"), run.out);
    }
#endif
};

QTEST_GUILESS_MAIN(TestLevelsGitSetupTracked)
#include "test_levels_git_setup_tracked.moc"
#include "moc_git_test_case.cpp"
