// The File menu against real files in a temporary folder, answered through
// the dialog seam: opening, the recent list, saving and every way they fail.

#include "main_window.h"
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
#include <csignal>
#include <sys/resource.h>
#endif

using namespace ow;

namespace {

const QString OPEN = QStringLiteral("Open\u2026");
const QString OPEN_RECENT = QStringLiteral("Open Recent\u2026");
const QString CLEAR_RECENT = QStringLiteral("Clear Recent");
const QString SAVE_AS = QStringLiteral("Save As\u2026");
const QString READ_ERROR = QStringLiteral("The file could not be opened for reading: ");
const QString SAVE_ERROR = QStringLiteral("The file could not be saved: ");

// A level that uses every character of the alphabet in every row, shifted
// from row to row, so a lost or extra cell anywhere changes the result.
QByteArray sample_level_text()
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

// What a saved level looks like on disk: text mode writes the platform's line ends.
QByteArray on_disk(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString absolute(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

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

class TestFileCommands : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _settings_dir;
    std::unique_ptr<QTemporaryDir> _files;
    ScriptedDialogs *_dialogs = nullptr;
    std::unique_ptr<MainWindow> _window;

    QString path(const QString &name) const { return _files->filePath(name); }

    void run(const QString &item) { QVERIFY2(trigger_menu_item(*_window, item), qPrintable(item)); }

    // Opens `file` through "Open…".
    void open(const QString &file)
    {
        _dialogs->file_answers.push_back(file);
        run(OPEN);
    }

    // Saves through "Save As…"; `answer` goes to the overwrite question if one comes.
    void save_as(const QString &file, QMessageBox::StandardButton answer = QMessageBox::Save)
    {
        _dialogs->file_answers.push_back(file);
        if (QFileInfo::exists(file))
            _dialogs->button_answers.push_back(answer);
        run(SAVE_AS);
    }

    void make_unsaved_change()
    {
        set_current_cell_type(CellType::CRATE);
        toggle_grid_entry(3, 4);
        notify_modified();
        QVERIFY(!_window->is_saved());
    }

    void expect_error(const QString &prefix)
    {
        QVERIFY(!_dialogs->shown.empty());
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
        // Followed by a description of what went wrong.
        QVERIFY2(box.text.size() > prefix.size() + 3, qPrintable(box.text));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    bool chooser_dir_stored() const { return prefs::settings()->contains(QStringLiteral("ChooserDir")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_settings_dir.isValid());
        prefs::init(_settings_dir.filePath(QStringLiteral("settings.ini")));
    }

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
        const QString file = path(QStringLiteral("fresh level"));
        const QByteArray fresh = _encode_level();
        make_unsaved_change();
        init_grid(); // back to the starting level, still marked unsaved

        save_as(file);
        QCOMPARE(_dialogs->shown.size(), size_t(1)); // no question for a new file
        const FileDialogRequest &save = _dialogs->shown[0].file;
        QCOMPARE(_dialogs->shown[0].kind, ScriptedDialogs::Shown::SAVE);
        QCOMPARE(save.caption, QStringLiteral("Save level\u2026"));
        QCOMPARE(save.dir, QStringLiteral("./"));
        QCOMPARE(save.filter, QStringLiteral("All Files (*)"));
        QCOMPARE(read_file(file), on_disk(fresh));
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute(file)});
        QCOMPARE(prefs::get_chooser_dir(), _files->path());

        run(QStringLiteral("Clear with solid blocks"));
        QVERIFY(!_window->is_saved());
        open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(2));
        const FileDialogRequest &request = _dialogs->shown[1].file;
        QCOMPARE(_dialogs->shown[1].kind, ScriptedDialogs::Shown::OPEN);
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
        QTest::newRow("no line ends") << joined;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + lf;
        QTest::newRow("other non-ASCII text") << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xBB") + crlf;
    }

    void opens_any_line_ends()
    {
        QFETCH(QByteArray, bytes);
        const QString file = path(QStringLiteral("level.txt"));
        QVERIFY(write_file(file, bytes));
        make_unsaved_change();

        open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        QCOMPARE(_encode_level(), sample_level_text());
        QCOMPARE(counters().bunny_count, count_objects(grid()).bunny_count);
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute(file)});
    }

    void opening_an_empty_file_gives_an_empty_level()
    {
        const QString file = path(QStringLiteral("empty"));
        QVERIFY(write_file(file, QByteArray()));
        make_unsaved_change();
        open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        QCOMPARE(grid(), create_grid());
        QCOMPARE(counters().crate_count, 0);
        QVERIFY(_window->is_saved());
    }

    void failed_open_changes_nothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray level = sample_level_text();
        QTest::newRow("missing file") << QStringLiteral("missing") << QByteArray();
        QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray();
        QTest::newRow("invalid byte") << QStringLiteral("file") << level + "\xFF";
        QTest::newRow("Latin-1 text") << QStringLiteral("file") << QByteArray("caf\xE9\n") + level;
        QTest::newRow("sequence cut off at the end") << QStringLiteral("file") << level + "\xE2\x82";
        QTest::newRow("overlong encoding") << QStringLiteral("file") << QByteArray("\xC0\xAF") + level;
        QTest::newRow("encoded surrogate") << QStringLiteral("file") << QByteArray("\xED\xA0\x80") + level;
        QTest::newRow("beyond U+10FFFF") << QStringLiteral("file") << QByteArray("\xF4\x90\x80\x80") + level;
    }

    void failed_open_changes_nothing()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        const QString recorded = path(QStringLiteral("recorded"));
        save_as(recorded);
        make_unsaved_change();
        const QByteArray level = _encode_level();

        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("sub")));
        const QString file = path(QStringLiteral("sub/bad level"));
        if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(file));
        else if (kind == QStringLiteral("file"))
            QVERIFY(write_file(file, bytes));
        _dialogs->shown.clear();

        open(file);
        QCOMPARE(_dialogs->shown.size(), size_t(2));
        expect_error(READ_ERROR);
        QCOMPARE(_encode_level(), level);
        QVERIFY(!_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute(recorded)});
        // The folder was stored before the file was read.
        QCOMPARE(prefs::get_chooser_dir(), path(QStringLiteral("sub")));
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
        QVERIFY(write_file(path(QStringLiteral("a/level.txt")), sample_level_text()));
        open(_files->path() + relative);
        QCOMPARE(prefs::get_chooser_dir(), _files->path() + folder);
        save_as(_files->path() + relative + QStringLiteral(".copy"));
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
        make_unsaved_change();
        const QByteArray level = _encode_level();
        run(item); // no answer queued: the dialog is cancelled
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        QVERIFY(!chooser_dir_stored());
        QCOMPARE(_encode_level(), level);
        QVERIFY(!_window->is_saved());
        QVERIFY(prefs::get_recent_files().isEmpty());
        QCOMPARE(QDir(_files->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void opening_moves_a_file_to_the_top_of_the_recent_list()
    {
        const QString a = path(QStringLiteral("a.txt"));
        const QString b = path(QStringLiteral("b.txt"));
        save_as(a);
        save_as(b);
        QCOMPARE(prefs::get_recent_files(), (QStringList{absolute(b), absolute(a)}));

        open(a);
        QCOMPARE(prefs::get_recent_files(), (QStringList{absolute(a), absolute(b)}));

        prefs::set_chooser_dir(QStringLiteral("/somewhere/else"));
        _dialogs->item_answers.push_back(QStringLiteral("b.txt"));
        run(OPEN_RECENT);
        const ItemDialogRequest &request = _dialogs->shown.back().item;
        QCOMPARE(_dialogs->shown.back().kind, ScriptedDialogs::Shown::ITEM);
        QCOMPARE(request.title, QStringLiteral("Open recent level\u2026"));
        QCOMPARE(request.label, QStringLiteral("Open Recent\u2026"));
        QCOMPARE(request.items, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        QCOMPARE(request.current, 0);
        QVERIFY(!request.editable);
        QCOMPARE(prefs::get_recent_files(), (QStringList{absolute(b), absolute(a)}));
        QCOMPARE(prefs::get_chooser_dir(), QStringLiteral("/somewhere/else"));
    }

    void same_base_name_opens_the_more_recent()
    {
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("a")));
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("b")));
        const QString a = path(QStringLiteral("a/level"));
        const QString b = path(QStringLiteral("b/level"));
        save_as(a);
        _decode_level(QString::fromLatin1(sample_level_text()));
        save_as(b);
        run(QStringLiteral("Clear All"));

        _dialogs->item_answers.push_back(QStringLiteral("level"));
        run(OPEN_RECENT);
        QCOMPARE(_dialogs->shown.back().item.items, (QStringList{QStringLiteral("level"), QStringLiteral("level")}));
        QCOMPARE(_encode_level(), sample_level_text());
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), (QStringList{absolute(b), absolute(a)}));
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
            const QString file = path(QStringLiteral("gone"));
            save_as(file);
            QVERIFY(QFile::remove(file));
            _dialogs->shown.clear();
        }
        run(OPEN_RECENT);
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
        const QString file = path(QStringLiteral("kept"));
        save_as(file);
        _dialogs->shown.clear();
        if (answer != QMessageBox::NoButton)
            _dialogs->button_answers.push_back(answer);

        run(CLEAR_RECENT);
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.title, QStringLiteral("Clear Recent Files"));
        QCOMPARE(box.text, QStringLiteral("Are you sure you want to clear list of recent files?"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.default_button, QMessageBox::No);
        QCOMPARE(prefs::get_recent_files(), cleared ? QStringList() : QStringList{absolute(file)});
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
        const QString file = path(QStringLiteral("sub/existing"));
        const QByteArray old_bytes = "not a level, but the user's data\n";
        QVERIFY(write_file(file, old_bytes));
        make_unsaved_change();

        _dialogs->file_answers.push_back(file);
        if (answer != QMessageBox::NoButton)
            _dialogs->button_answers.push_back(answer);
        run(SAVE_AS);

        QCOMPARE(_dialogs->shown.size(), size_t(2));
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.title, QStringLiteral("Save over existing file?"));
        QCOMPARE(box.text, QStringLiteral("Save over existing file?  This will overwrite the existing file, "
                                          "deleting any existing data there."));
        QCOMPARE(box.buttons, QMessageBox::Save | QMessageBox::Cancel);
        QCOMPARE(box.default_button, QMessageBox::Cancel);
        QCOMPARE(read_file(file), written ? on_disk(_encode_level()) : old_bytes);
        QCOMPARE(_window->is_saved(), written);
        QCOMPARE(prefs::get_recent_files(), written ? QStringList{absolute(file)} : QStringList());
        QCOMPARE(prefs::get_chooser_dir(), path(QStringLiteral("sub")));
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
        QVERIFY(write_file(path(QStringLiteral("plain")), "x"));
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("folder")));
        const QString recorded = path(QStringLiteral("recorded"));
        save_as(recorded);
        make_unsaved_change();
        _dialogs->shown.clear();

        save_as(path(target));
        expect_error(SAVE_ERROR);
        QVERIFY(!_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), QStringList{absolute(recorded)});
        QCOMPARE(read_file(path(QStringLiteral("plain"))), QByteArray("x"));
        QVERIFY(QFileInfo(path(QStringLiteral("folder"))).isDir());
    }

    void save_failing_part_way_keeps_the_previous_file()
    {
#ifdef Q_OS_UNIX
        const QString file = path(QStringLiteral("precious"));
        const QByteArray old_bytes = sample_level_text();
        QVERIFY(write_file(file, old_bytes));
        make_unsaved_change();
        {
            // Room for part of a level only: the write runs out of space half-way.
            FileSizeLimit limit(100);
            if (!limit.active())
                QSKIP("cannot limit the file size");
            save_as(file, QMessageBox::Save);
        }
        expect_error(SAVE_ERROR);
        QCOMPARE(read_file(file), old_bytes);
        QVERIFY(!_window->is_saved());
        QVERIFY(prefs::get_recent_files().isEmpty());
        // No half-written temporary file is left beside it either.
        QCOMPARE(QDir(_files->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral("precious")});
#else
        QSKIP("needs a per-process file size limit");
#endif
    }
};

QTEST_MAIN(TestFileCommands)
#include "test_file_commands.moc"
