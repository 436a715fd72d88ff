// The File menu against real files in a temporary folder, answered through
// the dialog seam: opening, the recent list, saving and every way they fail.

#include "main_window.h"
#include "file_helpers.h"
#include "level_file.h"
#include "level_state.h"
#include "level_text.h"
#include "menu_commands.h"
#include "prefs.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#endif

using namespace ow;

namespace {

const QString OPEN = QStringLiteral("Open\u2026");
const QString OPEN_RECENT = QStringLiteral("Open Recent\u2026");
const QString CLEAR_RECENT = QStringLiteral("Clear Recent");
const QString SAVE_AS = QStringLiteral("Save As\u2026");
const QString READ_ERROR = QStringLiteral("The file could not be opened for reading: ");
const QString SAVE_ERROR = QStringLiteral("The file could not be saved: ");
const QString UNSAVED_QUESTION =
    QStringLiteral("You have not saved all changes to your level.  Do you still want to open another level?");

// A level that uses every character of the alphabet in every row, shifted
// from row to row, so a lost or extra cell anywhere changes the result.
QByteArray _sample_level_text()
{
    const QByteArray alphabet = "-*@DE12GP|><^v# ";
    QByteArray text;
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x)
            text += alphabet[(x + y) % alphabet.size()];
        text += '\n';
    }
    return text;
}

// What a saved level looks like on disk: saving writes the platform's line ends.
QByteArray _on_disk(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

QString _absolute(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

#ifdef Q_OS_UNIX
// Makes something at `path` that is not a regular file; false if this
// system will not.
bool _make_special(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QStringLiteral("named pipe"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QStringLiteral("device")) {
#ifdef Q_OS_LINUX
        // A node of our own for the null device, reached through a link: a
        // save that wrongly replaced it would replace only this node, never
        // the system's /dev/null. Only root may make one.
        const QByteArray node = name + ".node";
        return ::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
            && ::symlink(node.constData(), name.constData()) == 0;
#else
        return false;
#endif
    }
    if (kind == QStringLiteral("symbolic link loop"))
        return ::symlink(name.constData(), name.constData()) == 0;
    if (kind == QStringLiteral("socket")) {
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return false;
        qstrcpy(address.sun_path, name.constData());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return made;
    }
    return false;
}

// The file type bits of what `path` leads to, or of the name itself when it
// leads nowhere.
mode_t _file_type(const QString &path)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0 && ::lstat(name.constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// Notices anyone opening a named pipe for reading: it opens the writing end
// whenever a reader waits, which also lets a reader that would otherwise
// hang forever go on (it reads an empty pipe), so a fault fails the test
// instead of freezing it.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &path) : _path(QFile::encodeName(path)), _thread([this] { _watch(); }) {}
    ~PipeWatch()
    {
        _stop = true;
        _thread.join();
    }
    bool reader_came() const { return _reader_came; }

private:
    void _watch()
    {
        while (!_stop) {
            // Without a reader this fails at once (ENXIO) instead of waiting.
            const int fd = ::open(_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                _reader_came = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QByteArray _path;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _reader_came{false};
    std::thread _thread;
};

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

class TestFileCommands : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _settings_dir;
    std::unique_ptr<QTemporaryDir> _files;
    ScriptedDialogs *_dialogs = nullptr;
    std::unique_ptr<MainWindow> _window;

    QString _path(const QString &name) const { return _files->filePath(name); }

    void _run(const QString &item) { QVERIFY2(trigger_menu_item(*_window, item), qPrintable(item)); }

    // Opens `file` through "Open…", answering Yes if unsaved changes are asked about.
    void _open(const QString &file)
    {
        if (!_window->is_saved())
            _dialogs->button_answers.push_back(QMessageBox::Yes);
        _dialogs->file_answers.push_back(file);
        _run(OPEN);
    }

    // Saves through "Save As…"; `answer` goes to the overwrite question if one comes.
    void _save_as(const QString &file, QMessageBox::StandardButton answer = QMessageBox::Save)
    {
        _dialogs->file_answers.push_back(file);
        if (QFileInfo::exists(file))
            _dialogs->button_answers.push_back(answer);
        _run(SAVE_AS);
    }

    void _make_unsaved_change()
    {
        set_current_cell_type(CellType::CRATE);
        toggle_grid_entry(3, 4);
        notify_modified();
        QVERIFY(!_window->is_saved());
    }

    // The "Error" box, with `description` after the prefix when one is given.
    void _expect_error(const QString &prefix, const QString &description = QString())
    {
        QVERIFY(!_dialogs->shown.empty());
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
        if (!description.isEmpty())
            QCOMPARE(box.text.mid(prefix.size()), description);
        // Followed by a description of what went wrong.
        QVERIFY2(box.text.size() > prefix.size() + 3, qPrintable(box.text));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    QStringList _folder_entries(const QString &folder = QString()) const
    {
        return QDir(folder.isEmpty() ? _files->path() : folder)
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    }

    bool _chooser_dir_stored() const { return prefs::settings()->contains(QStringLiteral("ChooserDir")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_settings_dir.isValid());
        prefs::init(_settings_dir.filePath(QStringLiteral("settings.ini")));
    }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    void init()
    {
        prefs::settings()->clear();
        _files = std::make_unique<QTemporaryDir>();
        QVERIFY(_files->isValid());
        auto dialogs = std::make_unique<ScriptedDialogs>();
        _dialogs = dialogs.get();
        _window = std::make_unique<MainWindow>(std::move(dialogs), 0);
    }

    void cleanup()
    {
        _window.reset();
        _files.reset();
    }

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
        QCOMPARE(read_file(file), _on_disk(fresh));
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{_absolute(file)});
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

    void opens_any_line_ends_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray lf = _sample_level_text();
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        QByteArray cr = lf;
        cr.replace('\n', '\r');
        QByteArray joined = lf;
        joined.replace("\n", "");
        QTest::newRow("LF") << lf;
        QTest::newRow("CR LF") << crlf;
        QTest::newRow("lone CR") << cr;
        QTest::newRow("no line ends") << joined;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + lf;
        QTest::newRow("other non-ASCII text") << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xBB") + crlf;
    }

    void opens_any_line_ends()
    {
        QFETCH(QByteArray, bytes);
        const QString file = _path(QStringLiteral("level.txt"));
        QVERIFY(write_file(file, bytes));
        _make_unsaved_change();

        _open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(2)); // unsaved-changes question, open
        QCOMPARE(_encode_level(), _sample_level_text());
        QCOMPARE(counters().bunny_count, count_objects(grid()).bunny_count);
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{_absolute(file)});
    }

    void opening_an_empty_file_gives_an_empty_level()
    {
        const QString file = _path(QStringLiteral("empty"));
        QVERIFY(write_file(file, QByteArray()));
        _make_unsaved_change();
        _open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(2)); // unsaved-changes question, open
        QCOMPARE(grid(), create_grid());
        QCOMPARE(counters().crate_count, 0);
        QVERIFY(_window->is_saved());
    }

    // `kind` says what is at the chosen name: "missing", "folder", "file"
    // (holding `bytes`, or `size` bytes of a sparse file), or something that
    // is not a regular file. `recent` opens it from the recent list instead.
    void failed_open_changes_nothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<QString>("description"); // empty: any description
        const QByteArray level = _sample_level_text();
        const QString not_utf8 = QStringLiteral("the file is not valid UTF-8 text");
        const auto row = [](const char *name, const char *kind, const QByteArray &bytes = QByteArray()) -> QTestData & {
            return QTest::newRow(name) << QString::fromLatin1(kind) << bytes << qint64(-1) << false;
        };
        row("missing file", "missing") << QString();
        row("a folder", "folder") << QString();
        row("invalid byte", "file", level + "\xFF") << not_utf8;
        row("Latin-1 text", "file", QByteArray("caf\xE9\n") + level) << not_utf8;
        row("sequence cut off at the end", "file", level + "\xE2\x82") << not_utf8;
        row("overlong encoding", "file", QByteArray("\xC0\xAF") + level) << not_utf8;
        row("encoded surrogate", "file", QByteArray("\xED\xA0\x80") + level) << not_utf8;
        row("beyond U+10FFFF", "file", QByteArray("\xF4\x90\x80\x80") + level) << not_utf8;
#ifdef Q_OS_UNIX
        const QString pipe = QStringLiteral("it is a named pipe, not a regular file");
        const QString device = QStringLiteral("it is a device, not a regular file");
        const QString too_large = QStringLiteral("it is larger than 1 MiB, too large to be a level");
        const QString folder = QStringLiteral("it is a folder, not a file");
        row("a folder, said so", "folder") << folder;
        row("named pipe", "named pipe") << pipe;
        row("socket", "socket") << QStringLiteral("it is a socket, not a regular file");
        row("link to a device", "device") << device;
        row("symbolic link loop", "symbolic link loop") << qt_error_string(ELOOP);
        QTest::newRow("one byte too large") << QStringLiteral("file") << QByteArray() << MAX_LEVEL_FILE_SIZE + 1
                                            << false << too_large;
        QTest::newRow("2 GiB sparse file") << QStringLiteral("file") << QByteArray() << (qint64(2) << 30) << false
                                           << too_large;
        // The recent list shows whatever exists, special files included.
        QTest::newRow("named pipe from the recent list") << QStringLiteral("named pipe") << QByteArray()
                                                         << qint64(-1) << true << pipe;
        QTest::newRow("link to a device from the recent list") << QStringLiteral("device") << QByteArray()
                                                               << qint64(-1) << true << device;
        QTest::newRow("2 GiB sparse file from the recent list") << QStringLiteral("file") << QByteArray()
                                                                << (qint64(2) << 30) << true << too_large;
#endif
    }

    void failed_open_changes_nothing()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(bool, recent);
        QFETCH(QString, description);
        const QString recorded = _path(QStringLiteral("recorded"));
        _save_as(recorded);
        _make_unsaved_change();
        const QByteArray level = _encode_level();

        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("sub")));
        const QString file = _path(QStringLiteral("sub/bad level"));
        if (kind == QStringLiteral("missing")) {
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkdir(file));
        } else if (kind == QStringLiteral("file")) {
            QVERIFY(write_file(file, bytes));
            if (size >= 0)
                QVERIFY(QFile::resize(file, size)); // sparse: costs no disk space
        } else {
#ifdef Q_OS_UNIX
            if (!_make_special(kind, file))
                QSKIP("cannot make that kind of file here");
#endif
        }
#ifdef Q_OS_UNIX
        std::unique_ptr<PipeWatch> watch;
        if (kind == QStringLiteral("named pipe"))
            watch = std::make_unique<PipeWatch>(file);
#endif
        if (recent)
            prefs::add_to_recent(file);
        const QStringList recent_files = prefs::get_recent_files();
        _dialogs->shown.clear();

        if (recent) {
            _dialogs->button_answers.push_back(QMessageBox::Yes);
            _dialogs->item_answers.push_back(QStringLiteral("bad level"));
            _run(OPEN_RECENT);
        } else {
            _open(file);
        }
        QCOMPARE(_dialogs->shown.size(), size_t(3)); // unsaved-changes question, chooser, error
        _expect_error(READ_ERROR, description);
#ifdef Q_OS_UNIX
        if (watch)
            QVERIFY2(!watch->reader_came(), "the named pipe was opened for reading");
#endif
        QCOMPARE(_encode_level(), level);
        QVERIFY(!_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), recent_files);
        // With "Open…" the folder was stored before the file was read.
        QCOMPARE(prefs::get_chooser_dir(), recent ? _files->path() : _path(QStringLiteral("sub")));
    }

    void chooser_folder_is_kept_as_spelled_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QStringLiteral("/a/level.txt") << QStringLiteral("/a");
        QTest::newRow("dot component") << QStringLiteral("/./a/level.txt") << QStringLiteral("/./a");
        QTest::newRow("dot-dot component") << QStringLiteral("/a/../a/level") << QStringLiteral("/a/../a");
        QTest::newRow("doubled separator") << QStringLiteral("//a//level") << QStringLiteral("//a");
    }

    void chooser_folder_is_kept_as_spelled()
    {
        QFETCH(QString, relative);
        QFETCH(QString, folder);
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("a")));
        QVERIFY(write_file(_path(QStringLiteral("a/level.txt")), _sample_level_text()));
        _open(_files->path() + relative);
        QCOMPARE(prefs::get_chooser_dir(), _files->path() + folder);
        _save_as(_files->path() + relative + QStringLiteral(".copy"));
        QCOMPARE(prefs::get_chooser_dir(), _files->path() + folder);
        QCOMPARE(_dialogs->shown.back().file.dir, _files->path() + folder);
    }

    void cancelling_a_file_dialog_changes_nothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("open") << OPEN;
        QTest::newRow("save") << SAVE_AS;
    }

    void cancelling_a_file_dialog_changes_nothing()
    {
        QFETCH(QString, item);
        _make_unsaved_change();
        const QByteArray level = _encode_level();
        _run(item); // no answer queued: the dialog is cancelled
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        QVERIFY(!_chooser_dir_stored());
        QCOMPARE(_encode_level(), level);
        QVERIFY(!_window->is_saved());
        QVERIFY(prefs::get_recent_files().isEmpty());
        QCOMPARE(QDir(_files->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void opening_moves_a_file_to_the_top_of_the_recent_list()
    {
        const QString a = _path(QStringLiteral("a.txt"));
        const QString b = _path(QStringLiteral("b.txt"));
        _save_as(a);
        _save_as(b);
        QCOMPARE(prefs::get_recent_files(), (QStringList{_absolute(b), _absolute(a)}));

        _open(a);
        QCOMPARE(prefs::get_recent_files(), (QStringList{_absolute(a), _absolute(b)}));

        prefs::set_chooser_dir(QStringLiteral("/somewhere/else"));
        _dialogs->item_answers.push_back(QStringLiteral("b.txt"));
        _run(OPEN_RECENT);
        const ItemDialogRequest &request = _dialogs->shown.back().item;
        QCOMPARE(_dialogs->shown.back().kind, ScriptedDialogs::Shown::ITEM);
        QCOMPARE(request.title, QStringLiteral("Open recent level\u2026"));
        QCOMPARE(request.label, QStringLiteral("Open Recent\u2026"));
        QCOMPARE(request.items, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        QCOMPARE(request.current, 0);
        QVERIFY(!request.editable);
        QCOMPARE(prefs::get_recent_files(), (QStringList{_absolute(b), _absolute(a)}));
        QCOMPARE(prefs::get_chooser_dir(), QStringLiteral("/somewhere/else"));
    }

    void same_base_name_opens_the_more_recent()
    {
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("a")));
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("b")));
        const QString a = _path(QStringLiteral("a/level"));
        const QString b = _path(QStringLiteral("b/level"));
        _save_as(a);
        _decode_level(QString::fromLatin1(_sample_level_text()));
        _save_as(b);
        _run(QStringLiteral("Clear All"));

        _dialogs->button_answers.push_back(QMessageBox::Yes); // to the unsaved-changes question
        _dialogs->item_answers.push_back(QStringLiteral("level"));
        _run(OPEN_RECENT);
        QCOMPARE(_dialogs->shown.back().item.items, (QStringList{QStringLiteral("level"), QStringLiteral("level")}));
        QCOMPARE(_encode_level(), _sample_level_text());
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), (QStringList{_absolute(b), _absolute(a)}));
    }

    void open_recent_without_files_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("nothing recorded") << false;
        QTest::newRow("recorded files gone") << true;
    }

    void open_recent_without_files()
    {
        QFETCH(bool, recorded);
        if (recorded) {
            const QString file = _path(QStringLiteral("gone"));
            _save_as(file);
            QVERIFY(QFile::remove(file));
            _dialogs->shown.clear();
        }
        _run(OPEN_RECENT);
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QStringLiteral("Open Recent\u2026"));
        QCOMPARE(box.text, QStringLiteral("No recent files."));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void clear_recent_asks_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("yes") << QMessageBox::Yes << true;
        QTest::newRow("no") << QMessageBox::No << false;
        QTest::newRow("escape") << QMessageBox::NoButton << false;
    }

    void clear_recent_asks()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, cleared);
        const QString file = _path(QStringLiteral("kept"));
        _save_as(file);
        _dialogs->shown.clear();
        if (answer != QMessageBox::NoButton)
            _dialogs->button_answers.push_back(answer);

        _run(CLEAR_RECENT);
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.title, QStringLiteral("Clear Recent Files"));
        QCOMPARE(box.text, QStringLiteral("Are you sure you want to clear list of recent files?"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.default_button, QMessageBox::No);
        QCOMPARE(prefs::get_recent_files(), cleared ? QStringList() : QStringList{_absolute(file)});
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
        QCOMPARE(box.text, QStringLiteral("Save over existing file?  This will overwrite the existing file, "
                                          "deleting any existing data there."));
        QCOMPARE(box.buttons, QMessageBox::Save | QMessageBox::Cancel);
        QCOMPARE(box.default_button, QMessageBox::Cancel);
        QCOMPARE(read_file(file), written ? _on_disk(_encode_level()) : old_bytes);
        QCOMPARE(_window->is_saved(), written);
        QCOMPARE(prefs::get_recent_files(), written ? QStringList{_absolute(file)} : QStringList());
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
        QCOMPARE(prefs::get_recent_files(), QStringList{_absolute(recorded)});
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
        QTest::newRow("replaced file") << false << _sample_level_text();
        QTest::newRow("hard-linked file, shorter old content") << true << QByteArray("old\n");
        QTest::newRow("hard-linked file, longer old content") << true << _sample_level_text() + _sample_level_text();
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
        struct stat before = {};
        QVERIFY(::stat(name.constData(), &before) == 0);
        const QStringList entries = _folder_entries(folder);
        _make_unsaved_change();

        _save_as(file);
        QCOMPARE(_dialogs->shown.size(), size_t(2)); // the save dialog and the overwrite question
        const QByteArray saved = _on_disk(_encode_level());
        QCOMPARE(read_file(file), saved);
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{_absolute(file)});
        struct stat after = {};
        QVERIFY(::stat(name.constData(), &after) == 0);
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
        QTest::newRow("link to a device") << QStringLiteral("device")
                                          << QStringLiteral("it is a device, not a regular file");
        QTest::newRow("symbolic link loop") << QStringLiteral("symbolic link loop") << qt_error_string(ELOOP);
#endif
    }

    void save_refuses_what_is_not_a_file()
    {
#ifdef Q_OS_UNIX
        QFETCH(QString, kind);
        QFETCH(QString, description);
        const QString file = _path(QStringLiteral("target"));
        if (!_make_special(kind, file))
            QSKIP("cannot make that kind of file here");
        const mode_t type = _file_type(file);
        const QString link_target = QFileInfo(file).symLinkTarget();
        const QStringList entries = _folder_entries();
        _make_unsaved_change();

        _dialogs->file_answers.push_back(file);
        _dialogs->button_answers.push_back(QMessageBox::Save);
        _run(SAVE_AS);
        QCOMPARE(_dialogs->shown.size(), size_t(3)); // save dialog, overwrite question, error
        QCOMPARE(_dialogs->shown[1].message.title, QStringLiteral("Save over existing file?"));
        _expect_error(SAVE_ERROR, description);
        QCOMPARE(_file_type(file), type);
        QCOMPARE(QFileInfo(file).symLinkTarget(), link_target);
        QVERIFY(!_window->is_saved());
        QVERIFY(prefs::get_recent_files().isEmpty());
        QCOMPARE(_folder_entries(), entries); // no new file beside it either
#endif
    }

    // The unsaved-changes question before "Open…" or "Open Recent…";
    // `answer` NoButton stands for Escape.
    void opening_asks_about_unsaved_changes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("opened");
        for (const QString &item : {OPEN, OPEN_RECENT}) {
            const QByteArray command = item.toUtf8();
            QTest::addRow("%s, level saved: no question", command.constData())
                << item << false << QMessageBox::NoButton << true;
            QTest::addRow("%s, yes", command.constData()) << item << true << QMessageBox::Yes << true;
            QTest::addRow("%s, no", command.constData()) << item << true << QMessageBox::No << false;
            QTest::addRow("%s, escape", command.constData()) << item << true << QMessageBox::NoButton << false;
        }
    }

    void opening_asks_about_unsaved_changes()
    {
        QFETCH(QString, item);
        QFETCH(bool, unsaved);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, opened);
        const QString file = _path(QStringLiteral("level.txt"));
        QVERIFY(write_file(file, _sample_level_text()));
        prefs::add_to_recent(file);
        if (unsaved)
            _make_unsaved_change();
        const QByteArray level = _encode_level();
        if (answer != QMessageBox::NoButton)
            _dialogs->button_answers.push_back(answer);
        _dialogs->file_answers.push_back(file);
        _dialogs->item_answers.push_back(QStringLiteral("level.txt"));

        _run(item);
        if (unsaved) {
            const MessageBoxRequest &box = _dialogs->shown.front().message;
            QCOMPARE(_dialogs->shown.front().kind, ScriptedDialogs::Shown::MESSAGE);
            QCOMPARE(box.icon, QMessageBox::Question);
            QCOMPARE(box.title, QStringLiteral("Unsaved changes"));
            QCOMPARE(box.text, UNSAVED_QUESTION);
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.default_button, QMessageBox::No);
        }
        // The question, if any, then the chooser or the list only if the answer allowed it.
        QCOMPARE(_dialogs->shown.size(), size_t(unsaved) + size_t(opened));
        QCOMPARE(_encode_level(), opened ? _sample_level_text() : level);
        QCOMPARE(_window->is_saved(), opened);
        QCOMPARE(_chooser_dir_stored(), opened && item == OPEN);
        QCOMPARE(prefs::get_recent_files(), QStringList{_absolute(file)});
    }
};

QTEST_MAIN(TestFileCommands)
#include "test_file_commands.moc"
