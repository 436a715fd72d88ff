// What razirava-levels git-setup keeps of an attributes file it adds lines
// to: the file is replaced by a new one under a lock, as git replaces its
// own files, and the new one takes the old one's permissions, so that a file
// others may read (or only its owner) stays so.

#include "git_test_case.h"

#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class TestLevelsGitSetupRewrite : public GitTestCase
{
    Q_OBJECT
private Q_SLOTS:

    void keeps_the_permissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("global"); // the user's attributes file, else .gitattributes
#ifdef Q_OS_UNIX
        for (const int mode : {0644, 0600, 0664, 0640})
            for (const bool global : {false, true})
                QTest::addRow("%s, %04o", global ? "--global" : ".gitattributes", mode) << mode << global;
#endif
    }

    void keeps_the_permissions()
    {
#ifndef Q_OS_UNIX
        QSKIP("the permission bits are Unix's");
#else
        QFETCH(int, mode);
        QFETCH(bool, global);
        const QString attributes = global ? repo().home_path(QStringLiteral(".config/git/attributes"))
                                          : repo().path(QStringLiteral(".gitattributes"));
        QVERIFY(QDir().mkpath(QFileInfo(attributes).path()));
        QVERIFY(write_file(attributes, "*.png binary\n"));
        QCOMPARE(::chmod(QFile::encodeName(attributes).constData(), mode_t(mode)), 0);

        QStringList arguments{QStringLiteral("git-setup")};
        if (global)
            arguments << QStringLiteral("--global");
        const ToolRun run = repo().tool(arguments << QStringLiteral("*.txt"));
        QVERIFY2(run.status == 0, run.err);
        QCOMPARE(read_file(attributes), QByteArray("*.png binary\n*.txt merge=razirava diff=razirava -whitespace\n"));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(attributes).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), mode);
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelsGitSetupRewrite)
#include "test_levels_git_setup_rewrite.moc"
#include "moc_git_test_case.cpp"
