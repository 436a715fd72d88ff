// What razirava-levels git-setup keeps of an attributes file it adds lines
// to: the file is replaced by a new one under a lock, as git replaces its
// own files, and the new one takes the old one's permissions, so that a file
// others may read (or only its owner) stays so; the user's file is the one
// at the end of any links to it; a rewrite that cannot be written leaves the
// old file.

#include "git_test_case.h"

#include <QTest>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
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

    void follows_as_many_links_as_the_system_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<bool>("followed");
#ifdef Q_OS_UNIX
        // Linux follows 40 links in one name, and so does git opening it.
        QTest::newRow("40 links") << 40 << true;
        QTest::newRow("41 links") << 41 << false;
#endif
    }

    // The user's attributes file reached through a chain of links (dotfiles
    // linked from a folder of their own, and that linked again): --global
    // writes the file at its end, as far as the system would follow them.
    void follows_as_many_links_as_the_system()
    {
#ifndef Q_OS_UNIX
        QSKIP("a chain of symbolic links is Unix's");
#else
        QFETCH(int, links);
        QFETCH(bool, followed);
        const QString attributes = repo().home_path(QStringLiteral(".config/git/attributes"));
        QVERIFY(QDir().mkpath(QFileInfo(attributes).path()));
        const QString file = repo().home_path(QStringLiteral("dotfiles/attributes"));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(write_file(file, "*.png binary\n"));
        QString to = file;
        for (int link = 1; link < links; ++link) {
            const QString name = repo().home_path(QStringLiteral("dotfiles/link%1").arg(link));
            QVERIFY(QFile::link(to, name));
            to = name;
        }
        QVERIFY(QFile::link(to, attributes));

        const ToolRun run =
            repo().tool({QStringLiteral("git-setup"), QStringLiteral("--global"), QStringLiteral("*.txt")});
        if (followed) {
            QVERIFY2(run.status == 0, run.err);
            QCOMPARE(read_file(file), QByteArray("*.png binary\n*.txt merge=razirava diff=razirava -whitespace\n"));
        } else {
            QCOMPARE(run.status, 2);
            QVERIFY2(run.err.startsWith("razirava-levels: git-setup: ")
                         && run.err.contains("more than 40 symbolic links"),
                     run.err);
            QCOMPARE(read_file(file), QByteArray("*.png binary\n"));
        }
        QVERIFY(QFileInfo(attributes).isSymLink());
#endif
    }

    // A rewrite that cannot be written whole (past a file-size limit, a full
    // disk) is no rewrite: the old file stays as it was, and
    // the run says so and fails, rather than saying it added the line.
    void an_unwritten_rewrite_keeps_the_old_file()
    {
#ifndef Q_OS_UNIX
        QSKIP("file-size limits are Unix's");
#else
        // Under the limit, and over it once the line is added; git's config
        // stays far below it.
        QByteArray existing;
        while (existing.size() < 4080)
            existing += "# the pictures of the pack, never merged as text\n*.png binary\n";
        QVERIFY(repo().write(QStringLiteral(".gitattributes"), existing));
        const ToolRun run =
            repo().tool({QStringLiteral("git-setup"), QStringLiteral("*.txt")}, {}, [](QProcess &process) {
                process.setChildProcessModifier([] {
                    const rlimit limit{4096, 4096};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                    // Ignored, as some shells and CI runners start their
                    // jobs: the write fails instead of the signal ending it.
                    ::signal(SIGXFSZ, SIG_IGN);
                });
            });
        // In the system's words for a write past the limit, not Qt's
        // "Unknown error" for a short write.
        QCOMPARE(run.err,
                 "razirava-levels: git-setup: .gitattributes could not be written: "
                     + QString::fromLocal8Bit(std::strerror(EFBIG)).toUtf8() + '\n');
        QCOMPARE(run.status, 2);
        QVERIFY2(!run.out.contains("added"), run.out);
        QCOMPARE(read_file(repo().path(QStringLiteral(".gitattributes"))), existing);
        QVERIFY(!QFileInfo::exists(repo().path(QStringLiteral(".gitattributes.lock"))));
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelsGitSetupRewrite)
#include "test_levels_git_setup_rewrite.moc"
#include "moc_git_test_case.cpp"
