// Output names as long as the system takes them: razirava-levels writes a
// file under a temporary name seven bytes longer than the one asked for, and
// a name the system takes must not be refused for that on its own count.

#include "file_helpers.h"
#include "levels_tool.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Makes the folders of `name` (relative to the folder open as `top`) one by
// one from the folder before: a name this long is more than the system takes
// from the root, so no call may spell the whole path.
bool _make_folders(int top, const QByteArray &name)
{
    int at = ::dup(top);
    const QList<QByteArray> parts = name.split('/');
    for (qsizetype i = 0; at >= 0 && i + 1 < parts.size(); ++i) {
        const int next = ::mkdirat(at, parts[i].constData(), 0700) == 0
            ? ::openat(at, parts[i].constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : -1;
        ::close(at);
        at = next;
    }
    return at >= 0 && ::close(at) == 0;
}

// A relative name of exactly `size` bytes, of folders of 200 letters each and
// a file NAME.png.
QByteArray _name_of_size(qsizetype size)
{
    QByteArray name;
    while (size - name.size() > 210)
        name += QByteArray(200, 'f') + '/';
    return name + QByteArray(size - name.size() - 4, 'p') + ".png";
}
#endif

} // namespace

class TestLevelsLongNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longest_name_the_system_takes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("written");
#ifdef Q_OS_UNIX
        // The temporary name is the name, a dot and six letters, and the
        // system counts the closing NUL.
        QTest::newRow("the longest whose temporary name fits") << int(PATH_MAX - 8) << true;
        QTest::newRow("a byte longer") << int(PATH_MAX - 7) << false;
#endif
    }

    void longest_name_the_system_takes()
    {
#ifndef Q_OS_UNIX
        QSKIP("PATH_MAX is a limit of Unix systems");
#else
        QFETCH(int, size);
        QFETCH(bool, written);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Qt removes a folder by its whole path, which is too long here.
        const auto remove = qScopeGuard([&] {
            run_program(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), folder.path()});
        });
        QVERIFY(write_file(folder.filePath(QStringLiteral("level.txt")), sample_level_text()));
        const QByteArray name = _name_of_size(size);
        QCOMPARE(name.size(), qsizetype(size));
        const int top = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(top >= 0);
        const auto close_top = qScopeGuard([&] { ::close(top); });
        QVERIFY(_make_folders(top, name));

        const ToolRun run = run_levels_tool(
            {QStringLiteral("render"), QStringLiteral("level.txt"), QStringLiteral("-o"), QFile::decodeName(name)},
            folder.path());
        struct stat info = {};
        const bool there = ::fstatat(top, name.constData(), &info, 0) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
        if (written) {
            QVERIFY2(run.status == 0 && run.err.isEmpty(), run.err);
            QVERIFY(there);
        } else {
            QCOMPARE(run.status, 2);
            QVERIFY2(run.err.startsWith("razirava-levels: render: ") && run.err.count('\n') == 1, run.err);
            QVERIFY(!there);
        }
        // Nothing else beside it: no temporary file left behind.
        const QByteArray in = name.left(name.lastIndexOf('/'));
        const int last = ::openat(top, in.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *const listing = last >= 0 ? ::fdopendir(last) : nullptr;
        QVERIFY(listing);
        QByteArrayList left;
        while (const dirent *entry = ::readdir(listing))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                left << entry->d_name;
        ::closedir(listing);
        QCOMPARE(left, written ? QByteArrayList{name.mid(name.lastIndexOf('/') + 1)} : QByteArrayList());
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelsLongNames)
#include "test_levels_long_names.moc"
