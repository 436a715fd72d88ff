// Level files on disk below the window: where the read bound lies, which
// names count as existing for the overwrite question, and what an in-place
// save leaves in the file.

#include "level_file.h"

#include "cell_types.h"
#include "child_role.h"
#include "file_helpers.h"
#include "process_setup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QMap>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <sys/xattr.h>
#endif

using namespace ow;

namespace {

const QString TOO_LARGE = QStringLiteral("it is larger than 1 MiB, too large to be a level");

// The role of this program when it runs one test again in a user and mount
// namespace of its own, where it may mount a file system.
const QByteArray MOUNTING_ROLE = "may mount";

#ifdef Q_OS_LINUX
// A tmpfs of a few pages mounted on `folder` for as long as it lives, in a
// mount namespace of this thread's own, so nobody else sees it.
class TinyFileSystem
{
public:
    explicit TinyFileSystem(const QString &folder) : _folder(QFile::encodeName(folder))
    {
        // MS_PRIVATE: what is mounted here must not spread to the namespace
        // this one was copied from.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            _why_not = qt_error_string(errno);
            return;
        }
        if (::mount("tmpfs", _folder.constData(), "tmpfs", 0, "size=16k,mode=0700") != 0) {
            _why_not = qt_error_string(errno);
            return;
        }
        _mounted = true;
    }
    ~TinyFileSystem()
    {
        if (_mounted)
            ::umount2(_folder.constData(), MNT_DETACH);
    }
    TinyFileSystem(const TinyFileSystem &) = delete;
    TinyFileSystem &operator=(const TinyFileSystem &) = delete;

    bool mounted() const { return _mounted; }
    QString why_not() const { return _why_not; }
    // Unmounted as a user ejects a card: refused (EBUSY) while any file on
    // it is still open.
    bool unmount()
    {
        if (::umount2(_folder.constData(), 0) != 0)
            return false;
        _mounted = false;
        return true;
    }

private:
    QByteArray _folder;
    bool _mounted = false;
    QString _why_not;
};
#endif

#ifdef Q_OS_UNIX
// Runs `save` on a thread of its own and waits for it, at most 30 s: a save
// that never returns fails the test instead of hanging it. Then the thread
// is left to the process's end.
bool _save_returns(const std::function<bool()> &save, bool *saved)
{
    struct Outcome {
        std::atomic<bool> done{false};
        bool saved = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    std::thread([outcome, save] {
        outcome->saved = save();
        outcome->done = true;
    }).detach();
    QElapsedTimer clock;
    clock.start();
    while (!outcome->done) {
        if (clock.elapsed() > 30000)
            return false;
        QThread::msleep(5);
    }
    *saved = outcome->saved;
    return true;
}
#endif

#ifdef Q_OS_LINUX
// An access control list as the kernel keeps it in the attributes
// system.posix_acl_access and system.posix_acl_default: a version, then
// (tag, permissions, id) entries in the order of their tags. This one gives
// the owner rw-, the user `uid` rw-, the owning group r--, others nothing,
// with the mask rw- (which the group permission bits then show).
QByteArray _acl_with_user(uid_t uid)
{
    enum : quint16 { USER_OBJ = 0x01, USER = 0x02, GROUP_OBJ = 0x04, MASK = 0x10, OTHER = 0x20 };
    const quint32 no_id = 0xFFFFFFFF;
    QByteArray acl;
    const auto add32 = [&acl](quint32 value) {
        const quint32 le = qToLittleEndian(value);
        acl.append(reinterpret_cast<const char *>(&le), sizeof le);
    };
    const auto add16 = [&acl](quint16 value) {
        const quint16 le = qToLittleEndian(value);
        acl.append(reinterpret_cast<const char *>(&le), sizeof le);
    };
    const auto entry = [&](quint16 tag, quint16 permissions, quint32 id) {
        add16(tag);
        add16(permissions);
        add32(id);
    };
    add32(2);
    entry(USER_OBJ, 6, no_id);
    entry(USER, 6, uid);
    entry(GROUP_OBJ, 4, no_id);
    entry(MASK, 6, no_id);
    entry(OTHER, 0, no_id);
    return acl;
}

// Every extended attribute of `path` this process may read, by name, but
// those of the security modules, which a new file gets from the system.
QMap<QByteArray, QByteArray> _attributes(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QMap<QByteArray, QByteArray> attributes;
    QByteArray list(64 * 1024, '\0');
    const ssize_t size = ::listxattr(name.constData(), list.data(), size_t(list.size()));
    if (size < 0)
        return attributes;
    list.truncate(size);
    for (const QByteArray &key : list.split('\0')) {
        if (key.isEmpty() || key.startsWith("security."))
            continue;
        QByteArray value(64 * 1024, '\0');
        const ssize_t got = ::getxattr(name.constData(), key.constData(), value.data(), size_t(value.size()));
        value.truncate(got < 0 ? 0 : got);
        attributes.insert(key, got < 0 ? QByteArray("<unreadable>") : value);
    }
    return attributes;
}
#endif

} // namespace

class TestLevelFile : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _dir;

    QString _path(const QString &name) const { return _dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
    }

    void cleanup() { _dir.reset(); }

    void read_bound_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("a level") << qint64(551) << true;
        QTest::newRow("exactly the bound") << MAX_LEVEL_FILE_SIZE << true;
        QTest::newRow("one byte past the bound") << MAX_LEVEL_FILE_SIZE + 1 << false;
    }

    // Files of blank lines, which are valid level text of any length.
    void read_bound()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        const QString file = _path(QStringLiteral("level"));
        QVERIFY(write_file(file, QByteArray(size, '\n')));
        QString error;
        const std::optional<QString> text = read_level_file(file, &error);
        QCOMPARE(text.has_value(), read);
        QCOMPARE(error, read ? QString() : TOO_LARGE);
        if (read)
            QCOMPARE(text->size(), size);
    }

    // A regular file that claims no size but holds several MiB (the
    // kernel's symbol list): only the read itself can stop it.
    void read_stops_at_the_bound_whatever_the_size_claimed()
    {
        const QString symbols = QStringLiteral("/proc/kallsyms");
        QFile probe(symbols);
        if (QFileInfo(symbols).size() != 0 || !probe.open(QIODevice::ReadOnly)
            || probe.read(MAX_LEVEL_FILE_SIZE + 1).size() <= MAX_LEVEL_FILE_SIZE)
            QSKIP("needs a Linux /proc/kallsyms that is larger than it claims");
        QString error;
        QVERIFY(!read_level_file(symbols, &error));
        QCOMPARE(error, TOO_LARGE);
    }

    void exists_for_the_overwrite_question_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("exists");
        QTest::newRow("nothing") << QStringLiteral("nothing") << false;
        QTest::newRow("a file") << QStringLiteral("file") << true;
        QTest::newRow("a folder") << QStringLiteral("folder") << true;
#ifdef Q_OS_UNIX
        QTest::newRow("link to a file") << QStringLiteral("link to file") << true;
        QTest::newRow("link to nothing yet") << QStringLiteral("link to nothing") << false;
        QTest::newRow("link to itself") << QStringLiteral("loop") << true;
        QTest::newRow("link in a loop of two") << QStringLiteral("loop of two") << true;
#endif
    }

    void exists_for_the_overwrite_question()
    {
        QFETCH(QString, kind);
        QFETCH(bool, exists);
        const QString name = _path(QStringLiteral("name"));
        const QByteArray native = QFile::encodeName(name);
        if (kind == QStringLiteral("file"))
            QVERIFY(write_file(name, "x"));
        if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(name));
#ifdef Q_OS_UNIX
        if (kind == QStringLiteral("link to file")) {
            QVERIFY(write_file(_path(QStringLiteral("real")), "x"));
            QVERIFY(::symlink("real", native.constData()) == 0);
        }
        if (kind == QStringLiteral("link to nothing"))
            QVERIFY(::symlink("missing", native.constData()) == 0);
        if (kind == QStringLiteral("loop"))
            QVERIFY(::symlink("name", native.constData()) == 0);
        if (kind == QStringLiteral("loop of two")) {
            QVERIFY(::symlink("other", native.constData()) == 0);
            QVERIFY(::symlink("name", QFile::encodeName(_path(QStringLiteral("other"))).constData()) == 0);
        }
#endif
        QCOMPARE(level_file_exists(name), exists);
        // Nothing can be under a file, so no name there exists.
        if (kind == QStringLiteral("file"))
            QVERIFY(!level_file_exists(name + QStringLiteral("/level")));
    }

    // Written in place (the file has a second link), the file holds exactly
    // the new level, whether the old content was shorter or longer.
    void in_place_write_leaves_only_the_new_level_data()
    {
        QTest::addColumn<QByteArray>("old_bytes");
        QTest::newRow("old content shorter") << QByteArray("old\n");
        QTest::newRow("old content longer") << QByteArray(5000, '#');
        QTest::newRow("old content empty") << QByteArray();
    }

    void in_place_write_leaves_only_the_new_level()
    {
#ifdef Q_OS_UNIX
        QFETCH(QByteArray, old_bytes);
        const QString file = _path(QStringLiteral("level"));
        const QString other = _path(QStringLiteral("other"));
        QVERIFY(write_file(file, old_bytes));
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
        const QByteArray level = QByteArray(28, '-') + '\n';
        QString error;
        QVERIFY2(write_level_file(file, level, &error), qPrintable(error));
        QCOMPARE(read_file(file), level);
        QCOMPARE(read_file(other), level);
#else
        QSKIP("hard links are a POSIX matter here");
#endif
    }

    // Saving over a file keeps its access control list and its extended
    // attributes, and gives it none it did not have (such as one inherited
    // from a default access control list the folder got later), while still
    // replacing it by a new file.
    void save_keeps_access_list_and_attributes_data()
    {
        QTest::addColumn<bool>("acl");
        QTest::addColumn<bool>("user_attribute");
        QTest::addColumn<bool>("folder_default");
        QTest::addColumn<bool>("linked"); // saved through a symbolic link to the file
        QTest::newRow("access control list") << true << false << false << false;
        QTest::newRow("user attribute") << false << true << false << false;
        QTest::newRow("both") << true << true << false << false;
        QTest::newRow("both, through a symbolic link") << true << true << false << true;
        QTest::newRow("folder's default list, not the file's") << false << false << true << false;
    }

    void save_keeps_access_list_and_attributes()
    {
#ifdef Q_OS_LINUX
        QFETCH(bool, acl);
        QFETCH(bool, user_attribute);
        QFETCH(bool, folder_default);
        QFETCH(bool, linked);
        const QString file = _path(QStringLiteral("level"));
        const QByteArray name = QFile::encodeName(file);
        QVERIFY(write_file(file, "old level\n"));
        const QString saved_as = linked ? _path(QStringLiteral("link")) : file;
        if (linked)
            QVERIFY(::symlink("level", QFile::encodeName(saved_as).constData()) == 0);
        QVERIFY(::chmod(name.constData(), 0640) == 0);
        const auto refused = [](const char *what) {
            return QStringLiteral("the temporary folder's file system holds no %1 (%2)")
                .arg(QString::fromLatin1(what), qt_error_string(errno));
        };
        const QByteArray list = _acl_with_user(65534);
        if (acl
            && ::setxattr(name.constData(), "system.posix_acl_access", list.constData(), size_t(list.size()), 0) != 0)
            QSKIP(qPrintable(refused("access control lists")));
        if (user_attribute && ::setxattr(name.constData(), "user.origin", "x", 1, 0) != 0)
            QSKIP(qPrintable(refused("user attributes")));
        if (folder_default
            && ::setxattr(QFile::encodeName(_dir->path()).constData(), "system.posix_acl_default", list.constData(),
                          size_t(list.size()), 0)
                != 0)
            QSKIP(qPrintable(refused("access control lists")));
        const QMap<QByteArray, QByteArray> attributes = _attributes(file);
        QCOMPARE(attributes.contains("system.posix_acl_access"), acl);
        QCOMPARE(attributes.contains("user.origin"), user_attribute);
        struct stat before = {};
        QVERIFY(::stat(name.constData(), &before) == 0);

        const QByteArray level = QByteArray(28, '-') + '\n';
        QString error;
        QVERIFY2(write_level_file(saved_as, level, &error), qPrintable(error));
        QCOMPARE(read_file(file), level);
        QCOMPARE(_attributes(file), attributes);
        struct stat after = {};
        QVERIFY(::stat(name.constData(), &after) == 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QVERIFY2(after.st_ino != before.st_ino, "written in place, not replaced");
        QStringList entries{QStringLiteral("level")};
        if (linked)
            entries << QStringLiteral("link");
        QCOMPARE(QDir(_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name),
                 entries);
        QCOMPARE(QFileInfo(saved_as).isSymLink(), linked);
#else
        QSKIP("access control lists and extended attributes are kept on Linux");
#endif
    }

    // A file-size limit below a level's size (RLIMIT_FSIZE, as `prlimit
    // --fsize` sets it), whichever way the save goes: a new file, one
    // replaced by a new file, one written in place (it has a second link).
    // The editor prepares itself for it at start-up, as the child process
    // here does; the save then fails with "File too large" and keeps what
    // was there, instead of the limit's signal killing the editor.
    void save_under_file_size_limit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new file") << QStringLiteral("new");
        QTest::newRow("replaced file") << QStringLiteral("replaced");
        QTest::newRow("file written in place") << QStringLiteral("in place");
    }

    void save_under_file_size_limit()
    {
#ifdef Q_OS_UNIX
        QFETCH(QString, kind);
        const QString file = _path(QStringLiteral("level"));
        const QByteArray old_bytes = "old level\n";
        if (kind != QStringLiteral("new"))
            QVERIFY(write_file(file, old_bytes));
        if (kind == QStringLiteral("in place"))
            QVERIFY(::link(QFile::encodeName(file).constData(),
                           QFile::encodeName(_path(QStringLiteral("other"))).constData())
                    == 0);
        const QStringList entries =
            QDir(_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
        QByteArray level; // a whole level, 551 bytes
        for (int y = 0; y < GRID_HEIGHT; ++y)
            level += QByteArray(GRID_WIDTH, '-') + '\n';

        int pipe_fds[2];
        QVERIFY(::pipe(pipe_fds) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe_fds[0]);
            ow::ignore_file_size_signal();
            struct rlimit limit = {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 100;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(77);
            QString error;
            const bool written = write_level_file(file, level, &error);
            const QByteArray text = error.toUtf8();
            [[maybe_unused]] const ssize_t sent = ::write(pipe_fds[1], text.constData(), size_t(text.size()));
            ::_exit(written ? 1 : 0);
        }
        ::close(pipe_fds[1]);
        QVERIFY(child > 0);
        QByteArray error;
        char buffer[256];
        for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
            error.append(buffer, got);
        ::close(pipe_fds[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(!WIFSIGNALED(status), qPrintable(QStringLiteral("killed by signal %1").arg(WTERMSIG(status))));
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            QSKIP("cannot limit the file size");
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(QString::fromUtf8(error), qt_error_string(EFBIG));
        if (kind == QStringLiteral("new"))
            QVERIFY(!QFileInfo::exists(file));
        else
            QCOMPARE(read_file(file), old_bytes);
        QCOMPARE(QDir(_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), entries);
#else
        QSKIP("file-size limits are a POSIX matter");
#endif
    }

    // Written in place on a full file system, a level that needs room the
    // file system does not have: the save must fail with the system's
    // reason, leave the old content, in both names, and hold the file open no
    // longer. The tmpfs gives room by whole pages, so only a write into a page
    // the file does not have yet can fail: growth from an empty file or past a
    // full page of old content, or a write over a hole, which stands in for a
    // copy-on-write file system where even the bytes over the old content
    // need new room.
    void in_place_save_on_a_full_file_system_data()
    {
        QTest::addColumn<QByteArray>("old_bytes");
        QTest::addColumn<bool>("sparse"); // old_bytes a hole, with no pages of its own
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty file, a level") << QByteArray() << false << striped_level_text();
        QTest::newRow("a page of old content, more than a page of text")
            << QByteArray(4096, '#') << false << striped_level_text() + QByteArray(4000, '\n');
        QTest::newRow("a sparse file, a level over its hole") << QByteArray(8192, '\0') << true << striped_level_text();
    }

    void in_place_save_on_a_full_file_system()
    {
#ifdef Q_OS_LINUX
        QFETCH(QByteArray, old_bytes);
        QFETCH(bool, sparse);
        QFETCH(QByteArray, text);
        const QString folder = _path(QStringLiteral("tiny"));
        const std::unique_ptr<TinyFileSystem> tiny = _tiny_file_system(folder);
        if (!tiny)
            return;
        const QString file = folder + QStringLiteral("/level");
        const QString other = folder + QStringLiteral("/other name");
        if (sparse) {
            QFile hole(file);
            QVERIFY(hole.open(QIODevice::WriteOnly) && hole.resize(old_bytes.size()));
        } else {
            QVERIFY(write_file(file, old_bytes));
        }
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
        // Every page of the file system taken.
        const QString filler = folder + QStringLiteral("/filler");
        {
            QFile taken(filler);
            QVERIFY(taken.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (taken.write(QByteArray(512, 'f')) > 0) {}
        }

        QString error;
        QVERIFY(!write_level_file(file, text, &error));
        QCOMPARE(error, qt_error_string(ENOSPC));
        QCOMPARE(read_file(file), old_bytes);
        QCOMPARE(read_file(other), old_bytes);
        QVERIFY(QFile::remove(file) && QFile::remove(other) && QFile::remove(filler));
        // The failed save let go of the file, so the card can be ejected.
        QVERIFY2(tiny->unmount(), qPrintable(qt_error_string(errno)));
#else
        QSKIP("needs a tmpfs mounted in a private mount namespace");
#endif
    }

    // A level on a file system mounted read-only (a locked memory card, a
    // share mounted so): the save says so and leaves the file as it was,
    // whichever way it would have been written.
    void save_on_a_read_only_file_system_data()
    {
        QTest::addColumn<bool>("linked");
        // Qt's save file refuses before it starts, in words of its own.
        QTest::addColumn<QString>("reason");
        QTest::newRow("replaced file") << false << QString();
        QTest::newRow("hard-linked file, written in place") << true << qt_error_string(EROFS);
    }

    void save_on_a_read_only_file_system()
    {
#ifdef Q_OS_LINUX
        QFETCH(bool, linked);
        QFETCH(QString, reason);
        const QString folder = _path(QStringLiteral("tiny"));
        const std::unique_ptr<TinyFileSystem> tiny = _tiny_file_system(folder);
        if (!tiny)
            return;
        const QString file = folder + QStringLiteral("/level");
        QVERIFY(write_file(file, "old level\n"));
        if (linked)
            QVERIFY(::link(QFile::encodeName(file).constData(),
                           QFile::encodeName(folder + QStringLiteral("/other name")).constData())
                    == 0);
        QVERIFY(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);

        QString error;
        QVERIFY(!write_level_file(file, striped_level_text(), &error));
        QVERIFY(!error.isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(error, reason);
        QCOMPARE(read_file(file), QByteArray("old level\n"));
#else
        QSKIP("needs a tmpfs mounted in a private mount namespace");
#endif
    }

    // A level file mounted over a name of its own (a container given one
    // file, as `docker run -v ./pack/one.lvl:/work/one.lvl` gives it): no
    // new file can be renamed over a mount, so the save writes the file
    // itself, and what the name leads to is the new level.
    void save_over_a_file_mounted_on_its_own()
    {
#ifdef Q_OS_LINUX
        const QString folder = _path(QStringLiteral("tiny"));
        const std::unique_ptr<TinyFileSystem> tiny = _tiny_file_system(folder);
        if (!tiny)
            return;
        const QString outside = folder + QStringLiteral("/outside.lvl");
        const QString file = folder + QStringLiteral("/level");
        QVERIFY(write_file(outside, "old level\n"));
        QVERIFY(write_file(file, ""));
        const QByteArray name = QFile::encodeName(file);
        QVERIFY(::mount(QFile::encodeName(outside).constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0);
        struct Unmounted {
            QByteArray name;
            ~Unmounted() { ::umount2(name.constData(), MNT_DETACH); }
        } unmounted{name};

        QString error;
        QVERIFY2(write_level_file(file, striped_level_text(), &error), qPrintable(error));
        QCOMPARE(read_file(file), striped_level_text());
        QCOMPARE(read_file(outside), striped_level_text());
#else
        QSKIP("needs a tmpfs mounted in a private mount namespace");
#endif
    }

    // errno says nothing after a call that succeeded; a save that began
    // with EINTR left in it from some earlier call must write once and
    // return, not retry the write for ever.
    void stale_interrupted_errno_does_not_repeat_the_write_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("replaced file") << false;
        QTest::newRow("hard-linked file, written in place") << true;
    }

    void stale_interrupted_errno_does_not_repeat_the_write()
    {
#ifdef Q_OS_UNIX
        QFETCH(bool, linked);
        const QString file = _path(QStringLiteral("level"));
        const QString other = _path(QStringLiteral("other"));
        QVERIFY(write_file(file, "old\n"));
        if (linked)
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
        const QByteArray level = striped_level_text();
        bool saved = false;
        QVERIFY2(_save_returns(
                     [file, level] {
                         QString error;
                         errno = EINTR;
                         return write_level_file(file, level, &error);
                     },
                     &saved),
                 "the save did not return");
        QVERIFY(saved);
        QCOMPARE(read_file(file), level);
        if (linked)
            QCOMPARE(read_file(other), level);
#else
        QSKIP("errno and EINTR are POSIX matters");
#endif
    }

private:
#ifdef Q_OS_LINUX
    // A tiny file system mounted on `folder`, made for it. Mounting needs
    // root; anyone else may be root in a user namespace of their own, so
    // without it the test row is run again in one (or skipped) and nothing
    // is returned: the caller returns at once.
    std::unique_ptr<TinyFileSystem> _tiny_file_system(const QString &folder)
    {
        if (!QDir().mkdir(folder)) {
            QTest::qFail("cannot make the folder to mount on", __FILE__, __LINE__);
            return nullptr;
        }
        auto tiny = std::make_unique<TinyFileSystem>(folder);
        if (tiny->mounted())
            return tiny;
        if (child_role() == MOUNTING_ROLE)
            QTest::qSkip(qPrintable(QStringLiteral("cannot mount a tiny file system: ") + tiny->why_not()), __FILE__,
                         __LINE__);
        else
            _run_again_where_mounting_is_allowed(tiny->why_not());
        return nullptr;
    }

    // Runs the current test row again as root of a user and mount namespace
    // of its own (unshare -rm) and takes its outcome as this row's; skips
    // where no such namespace can be made.
    void _run_again_where_mounting_is_allowed(const QString &why_not)
    {
        const QByteArray row = QByteArray(QTest::currentTestFunction()) + ':' + QTest::currentDataTag();
        QProcess child;
        start_child(child, MOUNTING_ROLE, {QStringLiteral("unshare"), QStringLiteral("-rm")}, {QString::fromUtf8(row)});
        if (!child.waitForStarted())
            QSKIP(qPrintable(QStringLiteral("needs root or unshare -rm to mount a tiny file system: ") + why_not
                             + QStringLiteral("; unshare: ") + child.errorString()));
        QVERIFY2(child.waitForFinished(60000), "the run in a namespace of its own did not end");
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        // No test run at all (unshare refused), or the run skipped too.
        if (!output.contains("Totals:") || output.contains("SKIP   :"))
            QSKIP(qPrintable(QStringLiteral("needs root or a private mount namespace (unshare -rm) to mount "
                                            "a tiny file system: ")
                             + why_not + QLatin1Char('\n') + QString::fromLocal8Bit(output.trimmed())));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }
#endif
};

QTEST_GUILESS_MAIN(TestLevelFile)
#include "test_level_file.moc"
