// "Save As…" against real files in a temporary folder, answered through the
// dialog seam: what it writes, what it keeps of the file it saves over, the
// question before overwriting, and every way it fails.

#include "window_fixture.h"
#include "file_helpers.h"
#include "level_file.h"
#include "level_state.h"
#include "level_text.h"
#include "prefs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

using namespace ow;

namespace {

const QString SAVE_ERROR = QStringLiteral("The file could not be saved: ");

#ifdef Q_OS_UNIX
// While alive, no file this process writes may grow past `bytes`: a write
// beyond that fails (EFBIG) as a full disk would, for root too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &_old_action);
        getrlimit(RLIMIT_FSIZE, &_old_limit);
        struct rlimit limit = _old_limit;
        limit.rlim_cur = bytes;
        _active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &_old_limit);
        sigaction(SIGXFSZ, &_old_action, nullptr);
    }
    bool active() const { return _active; }

private:
    struct rlimit _old_limit = {};
    struct sigaction _old_action = {};
    bool _active = false;
};
#endif

} // namespace

class TestFileSave : public QObject, protected FileWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { _init_settings(); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    void init() { _init_files_and_window(); }

    void cleanup() { _close_window_and_files(); }

    void save_then_reopen()
    {
        const QString file = _path(QStringLiteral("fresh level"));
        const QByteArray fresh = _encode_level();
        _make_unsaved_change();
        init_grid(); // back to the starting level, still marked unsaved

        _save_as(file);
        QCOMPARE(_dialogs->shown.size(), size_t(1)); // no question for a new file
        const FileDialogRequest &save = _dialogs->shown[0].file;
        QCOMPARE(_dialogs->shown[0].kind, ScriptedDialogs::Shown::SAVE);
        QCOMPARE(save.caption, QStringLiteral("Save level\u2026"));
        QCOMPARE(save.dir, QStringLiteral("./"));
        QCOMPARE(save.filter, QStringLiteral("All Files (*)"));
        QCOMPARE(read_file(file), on_disk(fresh));
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute_path(file)});
        QCOMPARE(prefs::get_chooser_dir(), _files->path());

        _run(QStringLiteral("Clear with solid blocks"));
        QVERIFY(!_window->is_saved());
        _open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(3)); // save, unsaved-changes question, open
        const FileDialogRequest &request = _dialogs->shown[2].file;
        QCOMPARE(_dialogs->shown[2].kind, ScriptedDialogs::Shown::OPEN);
        QCOMPARE(request.caption, QStringLiteral("Open level\u2026"));
        QCOMPARE(request.dir, _files->path());
        QCOMPARE(request.filter, QStringLiteral("All Files (*)"));
        QCOMPARE(cell_at(10, 10), CellType::DOOR);
        QCOMPARE(cell_at(14, 10), CellType::BEAR);
        QCOMPARE(_encode_level(), fresh);
        QVERIFY(_window->is_saved());
    }

    void save_over_existing_asks_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("save") << QMessageBox::Save << true;
        QTest::newRow("cancel") << QMessageBox::Cancel << false;
        QTest::newRow("escape") << QMessageBox::NoButton << false;
    }

    void save_over_existing_asks()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, written);
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("sub")));
        const QString file = _path(QStringLiteral("sub/existing"));
        const QByteArray old_bytes = "not a level, but the user's data\n";
        QVERIFY(write_file(file, old_bytes));
        _make_unsaved_change();

        _dialogs->file_answers.push_back(file);
        if (answer != QMessageBox::NoButton)
            _dialogs->button_answers.push_back(answer);
        _run(SAVE_AS);

        QCOMPARE(_dialogs->shown.size(), size_t(2));
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.title, QStringLiteral("Save over existing file?"));
        QCOMPARE(box.text,
                 QStringLiteral("Save over existing file?  This will overwrite the existing file, "
                                "deleting any existing data there."));
        QCOMPARE(box.buttons, QMessageBox::Save | QMessageBox::Cancel);
        QCOMPARE(box.default_button, QMessageBox::Cancel);
        QCOMPARE(read_file(file), written ? on_disk(_encode_level()) : old_bytes);
        QCOMPARE(_window->is_saved(), written);
        QCOMPARE(prefs::get_recent_files(), written ? QStringList{absolute_path(file)} : QStringList());
        QCOMPARE(prefs::get_chooser_dir(), _path(QStringLiteral("sub")));
    }

    void failed_save_keeps_flag_and_recent_list_data()
    {
        QTest::addColumn<QString>("target");
        // A regular file where a folder should be: no file can be made under
        // it, whoever runs the test.
        QTest::newRow("folder cannot be written") << QStringLiteral("plain/level.txt");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
    }

    void failed_save_keeps_flag_and_recent_list()
    {
        QFETCH(QString, target);
        QVERIFY(write_file(_path(QStringLiteral("plain")), "x"));
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("folder")));
        const QString recorded = _path(QStringLiteral("recorded"));
        _save_as(recorded);
        _make_unsaved_change();
        _dialogs->shown.clear();

        _save_as(_path(target));
        _expect_error(SAVE_ERROR);
        QVERIFY(!_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute_path(recorded)});
        QCOMPARE(read_file(_path(QStringLiteral("plain"))), QByteArray("x"));
        QVERIFY(QFileInfo(_path(QStringLiteral("folder"))).isDir());
    }

    // Where the old content is kept: a file replaced atomically, or one with
    // a second link (written in place), its old content shorter or longer
    // than the new level.
    void save_failing_part_way_keeps_the_previous_file_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QByteArray>("old_bytes");
        QTest::newRow("replaced file") << false << sample_level_text();
        QTest::newRow("hard-linked file, shorter old content") << true << QByteArray("old\n");
        QTest::newRow("hard-linked file, longer old content") << true << sample_level_text() + sample_level_text();
    }

    void save_failing_part_way_keeps_the_previous_file()
    {
#ifdef Q_OS_UNIX
        QFETCH(bool, linked);
        QFETCH(QByteArray, old_bytes);
        const QString file = _path(QStringLiteral("precious"));
        const QString other = _path(QStringLiteral("other name"));
        QVERIFY(write_file(file, old_bytes));
        if (linked)
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
        const QStringList entries = _folder_entries();
        _make_unsaved_change();
        {
            // Room for part of a level only: the write runs out of space half-way.
            FileSizeLimit limit(100);
            if (!limit.active())
                QSKIP("cannot limit the file size");
            _save_as(file, QMessageBox::Save);
        }
        _expect_error(SAVE_ERROR, qt_error_string(EFBIG));
        QCOMPARE(read_file(file), old_bytes);
        if (linked)
            QCOMPARE(read_file(other), old_bytes);
        QVERIFY(!_window->is_saved());
        QVERIFY(prefs::get_recent_files().isEmpty());
        // No half-written temporary file is left beside it either.
        QCOMPARE(_folder_entries(), entries);
#else
        QSKIP("needs a per-process file size limit");
#endif
    }

    // What saving over an existing file keeps of it. `replaced`: the file is
    // replaced by a new one (the normal, atomic way); otherwise it is
    // written in place, since a new file would differ from it.
    void save_keeps_what_the_file_is_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("plain file") << QStringLiteral("plain file") << true;
        QTest::newRow("symbolic link") << QStringLiteral("symbolic link") << true;
        QTest::newRow("hard link") << QStringLiteral("hard link") << false;
        QTest::newRow("group differs") << QStringLiteral("group differs") << false;
        QTest::newRow("owner differs") << QStringLiteral("owner differs") << false;
        QTest::newRow("read-only folder") << QStringLiteral("read-only folder") << false;
        // Its attributes cannot be copied to a new file.
        QTest::newRow("attribute the user may not read") << QStringLiteral("unreadable attribute") << false;
    }

    void save_keeps_what_the_file_is()
    {
#ifdef Q_OS_UNIX
        QFETCH(QString, kind);
        QFETCH(bool, replaced);
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("dir")));
        const QString folder = _path(QStringLiteral("dir"));
        const QString file = folder + QStringLiteral("/level");
        const QString other = folder + QStringLiteral("/other name");
        const QByteArray name = QFile::encodeName(file);
        if (kind == QStringLiteral("symbolic link")) {
            QVERIFY(write_file(other, "old level\n"));
            QVERIFY(::symlink("other name", name.constData()) == 0);
        } else {
            QVERIFY(write_file(file, "old level\n"));
        }
        QVERIFY(::chmod(name.constData(), 0640) == 0);
        if (kind == QStringLiteral("hard link"))
            QVERIFY(::link(name.constData(), QFile::encodeName(other).constData()) == 0);
        if (kind == QStringLiteral("group differs")) {
            // Root may give any group; anyone else one of their other groups.
            gid_t group = getegid() + 1;
            if (geteuid() != 0) {
                gid_t groups[256];
                const int count = ::getgroups(256, groups);
                group = getegid();
                for (int i = 0; i < count; ++i)
                    if (groups[i] != getegid())
                        group = groups[i];
                if (group == getegid())
                    QSKIP("needs a second group to give the file");
            }
            QVERIFY(::chown(name.constData(), uid_t(-1), group) == 0);
        }
        if (kind == QStringLiteral("owner differs")) {
            if (geteuid() != 0)
                QSKIP("only root can give a file to someone else");
            QVERIFY(::chown(name.constData(), geteuid() + 1, gid_t(-1)) == 0);
        }
        // Gives the folder back its write permission however the test ends,
        // so that it can be removed.
        struct WritableAgain {
            QByteArray folder;
            ~WritableAgain() { ::chmod(folder.constData(), 0755); }
        } writable_again{QFile::encodeName(folder)};
        if (kind == QStringLiteral("read-only folder")) {
            if (geteuid() == 0)
                QSKIP("root may write any folder; the unprivileged run of this test covers it");
            QVERIFY(::chmod(writable_again.folder.constData(), 0555) == 0);
        }
        const bool unreadable_attribute = kind == QStringLiteral("unreadable attribute");
        if (unreadable_attribute) {
#ifdef Q_OS_LINUX
            if (geteuid() == 0)
                QSKIP("root may read any attribute; the unprivileged run of this test covers it");
            // Reading a user attribute takes read permission on the file.
            if (::setxattr(name.constData(), "user.origin", "x", 1, 0) != 0)
                QSKIP(qPrintable(QStringLiteral("the temporary folder's file system holds no user attributes (%1)")
                                     .arg(qt_error_string(errno))));
            QVERIFY(::chmod(name.constData(), 0200) == 0);
#else
            QSKIP("extended attributes are kept on Linux");
#endif
        }
        struct stat before = {};
        QVERIFY(::stat(name.constData(), &before) == 0);
        const QStringList entries = _folder_entries(folder);
        _make_unsaved_change();

        _save_as(file);
        QCOMPARE(_dialogs->shown.size(), size_t(2)); // the save dialog and the overwrite question
        struct stat after = {};
        QVERIFY(::stat(name.constData(), &after) == 0);
#ifdef Q_OS_LINUX
        if (unreadable_attribute) {
            QVERIFY(::chmod(name.constData(), 0600) == 0); // to read it back
            char value[16] = {};
            QCOMPARE(::getxattr(name.constData(), "user.origin", value, sizeof value), ssize_t(1));
            QCOMPARE(value[0], 'x');
        }
#endif
        const QByteArray saved = on_disk(_encode_level());
        QCOMPARE(read_file(file), saved);
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute_path(file)});
        QCOMPARE(after.st_ino != before.st_ino, replaced);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_nlink, before.st_nlink);
        if (kind == QStringLiteral("hard link") || kind == QStringLiteral("symbolic link"))
            QCOMPARE(read_file(other), saved);
        QCOMPARE(QFileInfo(file).isSymLink(), kind == QStringLiteral("symbolic link"));
        QCOMPARE(_folder_entries(folder), entries); // nothing left beside it
#else
        QSKIP("tells files apart by POSIX file status");
#endif
    }

    // Things at the chosen name that are not files: each is asked about,
    // refused, and left as it was.
    void save_refuses_what_is_not_a_file_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("description");
#ifdef Q_OS_UNIX
        QTest::newRow("named pipe") << QStringLiteral("named pipe")
                                    << QStringLiteral("it is a named pipe, not a regular file");
        QTest::newRow("socket") << QStringLiteral("socket") << QStringLiteral("it is a socket, not a regular file");
        QTest::newRow("link to a device")
            << QStringLiteral("device") << QStringLiteral("it is a device, not a regular file");
        QTest::newRow("symbolic link loop") << QStringLiteral("symbolic link loop") << qt_error_string(ELOOP);
#endif
    }

    void save_refuses_what_is_not_a_file()
    {
#ifdef Q_OS_UNIX
        QFETCH(QString, kind);
        QFETCH(QString, description);
        const QString file = _path(QStringLiteral("target"));
        if (!make_special(kind, file))
            QSKIP("cannot make that kind of file here");
        const mode_t type = file_type(file);
        const QString link_target = QFileInfo(file).symLinkTarget();
        const QStringList entries = _folder_entries();
        _make_unsaved_change();

        _dialogs->file_answers.push_back(file);
        _dialogs->button_answers.push_back(QMessageBox::Save);
        _run(SAVE_AS);
        QCOMPARE(_dialogs->shown.size(), size_t(3)); // save dialog, overwrite question, error
        QCOMPARE(_dialogs->shown[1].message.title, QStringLiteral("Save over existing file?"));
        _expect_error(SAVE_ERROR, description);
        QCOMPARE(file_type(file), type);
        QCOMPARE(QFileInfo(file).symLinkTarget(), link_target);
        QVERIFY(!_window->is_saved());
        QVERIFY(prefs::get_recent_files().isEmpty());
        QCOMPARE(_folder_entries(), entries); // no new file beside it either
#endif
    }
};

QTEST_MAIN(TestFileSave)
#include "test_file_save.moc"
