// "Open…" against real files in a temporary folder, answered through the
// dialog seam: what it reads, the question before it, and every way it fails.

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
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#endif

using namespace ow;

namespace {

const QString READ_ERROR = QStringLiteral("The file could not be opened for reading: ");
// Compared in full against the text of the question box, so the wording must match to the letter,
// including the two spaces after the full stop.
const QString UNSAVED_QUESTION =
    QStringLiteral("You have not saved all changes to your level.  Do you still want to open another level?");

#ifdef Q_OS_UNIX
// Notices anyone opening a named pipe for reading: it opens the writing end
// whenever a reader waits, which also lets a reader that would otherwise
// hang forever go on (it reads an empty pipe), so a fault fails the test
// instead of freezing it.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &path) : _path(QFile::encodeName(path)), _thread([this] { _watch(); }) {}
    // The flag has to be set before the join, or the loop in _watch() would never end. Leaving out
    // the join would end the whole program, because destroying a std::thread that is still
    // joinable calls std::terminate. The wait is short: about one sleep of the loop.
    ~PipeWatch()
    {
        _stop = true;
        _thread.join();
    }
    // Stays true once a reader was seen. A reader that opens the pipe in the normal blocking way
    // waits there until a writer comes, so a later round of the loop meets it.
    bool reader_came() const { return _reader_came; }

private:
    void _watch()
    {
        while (!_stop) {
            // Without a reader this fails at once (ENXIO) instead of waiting.
            const int fd = ::open(_path.constData(), O_WRONLY | O_NONBLOCK);
            // Opening for writing without waiting succeeds only while someone has the pipe open
            // for reading, so a valid descriptor is itself the proof. Closing it again without
            // writing gives that reader an end of file. The loop then goes on, so a second reader
            // is let go as well.
            if (fd >= 0) {
                _reader_came = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QByteArray _path;
    // Both flags are written by one thread and read by the other, hence atomic.
    std::atomic<bool> _stop{false};
    std::atomic<bool> _reader_came{false};
    // Must stay the last member: members are initialised in the order of declaration, and the
    // thread uses the path and both flags as soon as it starts.
    std::thread _thread;
};
#endif

} // namespace

// The tests share one pattern: put files in the temporary folder, queue the answers for the
// dialogs in _dialogs, run a menu command, then compare the dialogs shown, the level, the saved
// flag and the stored preferences. A queue left empty means the dialog is cancelled.
class TestFileOpen : public QObject, protected FileWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { _init_settings(); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    // Qt Test runs this before every data row, not just every function. Rows depend on it: some
    // expect that no recent file and no chooser folder are stored yet.
    void init() { _init_files_and_window(); }

    void cleanup() { _close_window_and_files(); }

    void opens_any_line_ends_data()
    {
        // Every row holds the same level in other bytes, and the test expects the same result from
        // each.
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray lf = sample_level_text();
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        QByteArray cr = lf;
        cr.replace('\n', '\r');
        QByteArray joined = lf;
        joined.replace("\n", "");
        QTest::newRow("LF") << lf;
        QTest::newRow("CR LF") << crlf;
        QTest::newRow("lone CR") << cr;
        // With no line ends at all the level must still come out whole, so its rows cannot be told
        // apart by line ends.
        QTest::newRow("no line ends") << joined;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + lf;
        // Sequences of two, three and four bytes, all valid UTF-8, stand before the level. They
        // must neither be refused nor shift the cells that follow.
        QTest::newRow("other non-ASCII text") << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xBB") + crlf;
    }

    void opens_any_line_ends()
    {
        QFETCH(QByteArray, bytes);
        const QString file = _path(QStringLiteral("level.txt"));
        QVERIFY(write_file(file, bytes));
        // Clears the saved flag, so that finding it set afterwards is the work of the open.
        _make_unsaved_change();

        _open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(2)); // unsaved-changes question, open
        QCOMPARE(_encode_level(), sample_level_text());
        // Counts the bunnies in the grid afresh; a counter left over from the level before would
        // differ.
        QCOMPARE(counters().bunny_count, count_objects(grid()).bunny_count);
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute_path(file)});
    }

    void opening_an_empty_file_gives_an_empty_level()
    {
        const QString file = _path(QStringLiteral("empty"));
        QVERIFY(write_file(file, QByteArray()));
        _make_unsaved_change();
        _open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(2)); // unsaved-changes question, open
        // An empty file is not an error: it gives the same grid as create_grid().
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
        const QByteArray level = sample_level_text();
        const QString not_utf8 = QStringLiteral("the file is not valid UTF-8 text");
        // Fills the first four columns, with size -1 (no resizing) and recent false; the caller
        // streams the fifth, the description. Rows that need another size or the recent list write
        // out all five themselves.
        const auto row = [](const char *name, const char *kind, const QByteArray &bytes = QByteArray()) -> QTestData & {
            return QTest::newRow(name) << QString::fromLatin1(kind) << bytes << qint64(-1) << false;
        };
        row("missing file", "missing") << QString();
        row("a folder", "folder") << QString();
        row("invalid byte", "file", level + "\xFF") << not_utf8;
        row("Latin-1 text", "file", QByteArray("caf\xE9\n") + level) << not_utf8;
        // The lead byte E2 announces three bytes and only two are there, so the fault shows only
        // once the input ends.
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
        // The smallest size that must be refused. The file is written empty and then grown to this
        // size.
        QTest::newRow("one byte too large")
            << QStringLiteral("file") << QByteArray() << MAX_LEVEL_FILE_SIZE + 1 << false << too_large;
        // 2 << 30 is 2147483648, one more than a signed 32-bit int can hold, so the shift is done
        // in qint64. A size cut to 32 bits on the way would not pass this row.
        QTest::newRow("2 GiB sparse file")
            << QStringLiteral("file") << QByteArray() << (qint64(2) << 30) << false << too_large;
        // The recent list shows whatever exists, special files included.
        QTest::newRow("named pipe from the recent list")
            << QStringLiteral("named pipe") << QByteArray() << qint64(-1) << true << pipe;
        QTest::newRow("link to a device from the recent list")
            << QStringLiteral("device") << QByteArray() << qint64(-1) << true << device;
        QTest::newRow("2 GiB sparse file from the recent list")
            << QStringLiteral("file") << QByteArray() << (qint64(2) << 30) << true << too_large;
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
        // Puts an entry in the recent list and stores the temporary folder as chooser folder, so
        // that there is something a failed open could spoil.
        _save_as(recorded);
        _make_unsaved_change();
        const QByteArray level = _encode_level();

        // A folder other than the one just stored, so the last check can tell whether the chooser
        // folder changed.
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
            if (!make_special(kind, file))
                QSKIP("cannot make that kind of file here");
#endif
        }
#ifdef Q_OS_UNIX
        // Starts before the open and, as a local, is also stopped when a failed check returns
        // early.
        std::unique_ptr<PipeWatch> watch;
        if (kind == QStringLiteral("named pipe"))
            watch = std::make_unique<PipeWatch>(file);
#endif
        // Has to come before the list is copied, so that the comparison at the end shows only what
        // the failed open did to it.
        if (recent)
            prefs::add_to_recent(file);
        const QStringList recent_files = prefs::get_recent_files();
        // Drops the dialog of the save above; the count of three below is for the open alone.
        _dialogs->shown.clear();

        if (recent) {
            _dialogs->button_answers.push_back(QMessageBox::Yes);
            // The list is answered with the file name alone, without its folder.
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
        // Only level.txt exists in that folder, so opening this name fails; the folder is expected
        // all the same, since it is stored before the file is read.
        QTest::newRow("dot-dot component") << QStringLiteral("/a/../a/level") << QStringLiteral("/a/../a");
        // The separators between folder and file name go, both of them, while the doubled one
        // further left stays: "//a//level" gives "//a".
        QTest::newRow("doubled separator") << QStringLiteral("//a//level") << QStringLiteral("//a");
    }

    void chooser_folder_is_kept_as_spelled()
    {
        QFETCH(QString, relative);
        QFETCH(QString, folder);
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("a")));
        QVERIFY(write_file(_path(QStringLiteral("a/level.txt")), sample_level_text()));
        _open(_files->path() + relative);
        QCOMPARE(prefs::get_chooser_dir(), _files->path() + folder);
        _save_as(_files->path() + relative + QStringLiteral(".copy"));
        QCOMPARE(prefs::get_chooser_dir(), _files->path() + folder);
        // The save dialog was itself opened in the folder that the open before it had stored, in
        // the same spelling.
        QCOMPARE(_dialogs->shown.back().file.dir, _files->path() + folder);
    }

    // A level chosen in the root folder: the next chooser opens in the root,
    // not in whatever folder the editor was started from. Nothing is written
    // there; whether such a file exists does not matter, as the folder is
    // stored before the file is read.
    void chooser_folder_of_a_file_in_the_root_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::newRow("root") << QStringLiteral("/razirava-no-such-level") << QStringLiteral("/");
        // Here dropping the separators before the name would leave nothing, so they are kept: "//"
        // and not an empty folder.
        QTest::newRow("root, doubled separator") << QStringLiteral("//razirava-no-such-level") << QStringLiteral("//");
    }

    void chooser_folder_of_a_file_in_the_root()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        _open(file);
        QCOMPARE(prefs::get_chooser_dir(), folder);
        _run(OPEN); // cancelled
        QCOMPARE(_dialogs->shown.back().kind, ScriptedDialogs::Shown::OPEN);
        QCOMPARE(_dialogs->shown.back().file.dir, folder);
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
        // For "Save As…" this is the file dialog. For "Open…" it is the unsaved-changes question,
        // which goes unanswered and so ends the command there.
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        QVERIFY(!_chooser_dir_stored());
        QCOMPARE(_encode_level(), level);
        QVERIFY(!_window->is_saved());
        QVERIFY(prefs::get_recent_files().isEmpty());
        QCOMPARE(QDir(_files->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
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
            // Kept in a variable because addRow() reads the characters through constData(), which
            // points into it.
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
        QVERIFY(write_file(file, sample_level_text()));
        // Gives "Open Recent…" something to list. It also makes the last check the same for every
        // row: opening the file again must not list it twice.
        prefs::add_to_recent(file);
        if (unsaved)
            _make_unsaved_change();
        const QByteArray level = _encode_level();
        if (answer != QMessageBox::NoButton)
            _dialogs->button_answers.push_back(answer);
        // Both queues are filled whichever command runs: "Open…" takes the file, "Open Recent…"
        // the item, and the other answer is left over.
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
        // For example, "yes" shows 1 + 1 = 2 dialogs, "no" 1 + 0 = 1, and a saved level 0 + 1 = 1.
        QCOMPARE(_encode_level(), opened ? sample_level_text() : level);
        QCOMPARE(_window->is_saved(), opened);
        // Only "Open…" stores a chooser folder; opening from the recent list leaves it alone.
        QCOMPARE(_chooser_dir_stored(), opened && item == OPEN);
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute_path(file)});
    }
};

// The tests work on a real editor window, so they need the full application object that
// QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestFileOpen)
#include "test_file_open.moc"
