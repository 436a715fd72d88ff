// Level files below the window, where a save or an open could go wrong
// without a word: names that are not UTF-8 or hold characters outside the
// Basic Multilingual Plane, and the choice between replacing a file and
// writing it in place, which must follow the real condition only.

#include "level_file.h"

#include "file_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

using namespace ow;

namespace {

// What the folder check of a save answers while a test says so: the error it
// fails with, or 0 for the system's own answer; and what it leaves in errno
// when it succeeds (a call that succeeds may leave anything there), or 0 to
// leave errno as the system left it.
int g_folder_check_error = 0;
int g_errno_after_success = 0;

} // namespace

#ifdef Q_OS_LINUX
// The save asks faccessat() whether it may write the folder. This program's
// own faccessat() takes the place of the C library's for the code linked
// into it, so that a test can make that check fail for any reason at all,
// as a sandbox (EPERM from a seccomp filter), a read-only mount or a
// network file system can, whoever runs the test.
extern "C" int faccessat(int dirfd, const char *path, int mode, int flags) noexcept
{
    if (g_folder_check_error != 0) {
        errno = g_folder_check_error;
        return -1;
    }
    using Faccessat = int (*)(int, const char *, int, int);
    static const auto real = reinterpret_cast<Faccessat>(::dlsym(RTLD_NEXT, "faccessat"));
    const int result = real(dirfd, path, mode, flags);
    if (result == 0 && g_errno_after_success != 0)
        errno = g_errno_after_success;
    return result;
}
#endif

namespace {

#ifdef Q_OS_UNIX
ino_t _inode(const QByteArray &name)
{
    struct stat info = {};
    return ::stat(name.constData(), &info) == 0 ? info.st_ino : 0;
}

bool _write_native(const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}
#endif

} // namespace

class TestLevelFileGuards : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;

    QString _path(const QString &name) const { return _dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
    }
    void cleanup()
    {
        g_folder_check_error = 0;
        g_errno_after_success = 0;
        _dir.reset();
    }

    // The editor's names come as text: one with a character outside the
    // Basic Multilingual Plane (a pair of UTF-16 surrogates) or beyond
    // Latin-1 is saved under exactly that name, read back, and saved over.
    void text_names_save_and_open_as_given_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // the name on disk
        QTest::newRow("emoji") << QStringLiteral("smile\U0001F600.txt") << QByteArray("smile\xF0\x9F\x98\x80.txt");
        QTest::newRow("emoji only") << QStringLiteral("\U0001F3B2") << QByteArray("\xF0\x9F\x8E\xB2");
        QTest::newRow("beyond Latin-1") << QStringLiteral("\u0159\u00EDzen\u00ED.txt")
                                        << QByteArray("\xC5\x99\xC3\xADzen\xC3\xAD.txt");
    }

    void text_names_save_and_open_as_given()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = _path(name);
        QString error;
        QVERIFY2(write_level_file(path, "old\n", &error), qPrintable(error));
        QVERIFY2(write_level_file(path, striped_level_text(), &error), qPrintable(error));
        QVERIFY(level_file_exists(path));
        const std::optional<QString> text = read_level_file(path, &error);
        QVERIFY2(text, qPrintable(error));
        QCOMPARE(*text, QString::fromLatin1(striped_level_text()));
        QCOMPARE(QDir(_dir->path()).entryList(QDir::Files), QStringList{name});
#ifdef Q_OS_UNIX
        const QByteArray native = QFile::encodeName(_dir->path()) + '/' + bytes;
        QVERIFY2(_inode(native) != 0, "not saved under the name as given");
        const std::optional<QString> by_bytes = read_native_level_file(native, &error);
        QVERIFY2(by_bytes, qPrintable(error));
        QCOMPARE(*by_bytes, *text);
#else
        Q_UNUSED(bytes);
#endif
    }

    // A name from the system (an argument, git) may hold bytes that are not
    // UTF-8: it opens byte for byte, and a missing one says so, whatever
    // else the folder holds under a name that text would turn it into.
    void native_names_open_as_given_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9.txt");
        QTest::newRow("lone continuation byte") << QByteArray("\x80.txt");
        QTest::newRow("cut-off sequence") << QByteArray("smile\xF0\x9F\x98.txt");
        QTest::newRow("emoji") << QByteArray("smile\xF0\x9F\x98\x80.txt");
    }

    void native_names_open_as_given()
    {
#ifdef Q_OS_UNIX
        QFETCH(QByteArray, name);
        const QByteArray folder = QFile::encodeName(_dir->path()) + '/';
        // What a lossy decoding would open instead: the name with U+FFFD.
        const QByteArray lossy = folder + QString::fromUtf8(name).toUtf8();
        const QByteArray native = folder + name;
        QString error;
        QVERIFY(!read_native_level_file(native, &error));
        QCOMPARE(error, QStringLiteral("No such file or directory"));
        if (lossy != native)
            QVERIFY(_write_native(lossy, "decoy\n"));
        QVERIFY(_write_native(native, striped_level_text()));
        const std::optional<QString> text = read_native_level_file(native, &error);
        QVERIFY2(text, qPrintable(error));
        QCOMPARE(*text, QString::fromLatin1(striped_level_text()));
        const std::optional<QByteArray> bytes = read_native_level_bytes(native, &error);
        QVERIFY2(bytes, qPrintable(error));
        QCOMPARE(*bytes, striped_level_text());
        ::unlink(native.constData());
        if (lossy != native)
            ::unlink(lossy.constData());
#else
        QSKIP("Windows names are UTF-16, never bytes");
#endif
    }

    // A save replaces the file (a new file renamed over it) unless the
    // folder really may not be written or the file has other links; errno
    // left over from an earlier call, or a folder check that failed for
    // another reason, must not turn it into a write in place, which a crash
    // half-way would leave half old and half new.
    void save_writes_in_place_only_when_it_must_data()
    {
        // errno when the save begins and, on Linux, after its folder check succeeds
        QTest::addColumn<int>("stale_errno");
        QTest::addColumn<int>("folder_check"); // how the folder check fails, 0 for not
        QTest::addColumn<bool>("linked");      // the file has a second link
        QTest::addColumn<bool>("in_place");

        QTest::newRow("ordinary file") << 0 << 0 << false << false;
        QTest::newRow("stale EACCES") << EACCES << 0 << false << false;
        QTest::newRow("stale EXDEV") << EXDEV << 0 << false << false;
        QTest::newRow("stale EPERM") << EPERM << 0 << false << false;
#ifdef Q_OS_LINUX
        QTest::newRow("folder check refused by a sandbox") << 0 << EPERM << false << false;
        QTest::newRow("folder check on a read-only mount") << 0 << EROFS << false << false;
        QTest::newRow("folder check without the call") << EACCES << ENOSYS << false << false;
        QTest::newRow("folder check cannot ask") << EACCES << EINVAL << false << false;
        QTest::newRow("folder not writable") << 0 << EACCES << false << true;
        QTest::newRow("folder not writable, stale EXDEV") << EXDEV << EACCES << false << true;
#endif
        QTest::newRow("second link") << 0 << 0 << true << true;
        QTest::newRow("second link, stale EACCES") << EACCES << 0 << true << true;
    }

    void save_writes_in_place_only_when_it_must()
    {
#ifdef Q_OS_UNIX
        QFETCH(int, stale_errno);
        QFETCH(int, folder_check);
        QFETCH(bool, linked);
        QFETCH(bool, in_place);
        const QString file = _path(QStringLiteral("level.txt"));
        const QByteArray name = QFile::encodeName(file);
        QVERIFY(write_file(file, "old\n"));
        if (linked)
            QVERIFY(::link(name.constData(), QFile::encodeName(_path(QStringLiteral("other.txt"))).constData()) == 0);
        const ino_t before = _inode(name);
        QVERIFY(before != 0);

        QString error;
        g_folder_check_error = folder_check;
        g_errno_after_success = stale_errno;
        errno = stale_errno;
        const bool saved = write_level_file(file, striped_level_text(), &error);
        g_folder_check_error = 0;
        g_errno_after_success = 0;
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(read_file(file), striped_level_text());
        if (in_place)
            QVERIFY2(_inode(name) == before, "replaced, not written in place");
        else
            QVERIFY2(_inode(name) != before, "written in place, not replaced");
        QCOMPARE(QDir(_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 linked ? QStringList({QStringLiteral("level.txt"), QStringLiteral("other.txt")})
                        : QStringList{QStringLiteral("level.txt")});
#else
        QSKIP("the choice between replacing and writing in place is made on Unix");
#endif
    }
};

QTEST_GUILESS_MAIN(TestLevelFileGuards)
#include "test_level_file_guards.moc"
