// "Open Recent…" and "Clear Recent" against real files in a temporary
// folder, answered through the dialog seam: what the list shows, its order,
// and the question before clearing it.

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

using namespace ow;

namespace {

// Has to match the menu item's text. Unlike OPEN_RECENT it carries no ellipsis, although the
// command asks a question first.
const QString CLEAR_RECENT = QStringLiteral("Clear Recent");

} // namespace

// QObject comes first because moc needs it as the first base. The fixture keeps `_window`,
// `_dialogs` and `_files` as shared state that the methods below work on.
class TestRecentFiles : public QObject, protected FileWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    // Points prefs at an ini file in the fixture's temporary folder. This has to happen before
    // init(), which clears that store.
    void initTestCase() { _init_settings(); }

    // Closed while its folder still exists, so nothing recreates it at exit.
    void cleanupTestCase() { prefs::close(); }

    // Runs before each test and each data row, so every one starts with an empty store and a new
    // window, with nothing recorded by the row before.
    void init() { _init_files_and_window(); }

    // The window goes first, while the folder it worked in still exists.
    void cleanup() { _close_window_and_files(); }

    void opening_moves_a_file_to_the_top_of_the_recent_list()
    {
        const QString a = _path(QStringLiteral("a.txt"));
        const QString b = _path(QStringLiteral("b.txt"));
        _save_as(a);
        _save_as(b);
        QCOMPARE(prefs::get_recent_files(), (QStringList{absolute_path(b), absolute_path(a)}));

        _open(a);
        QCOMPARE(prefs::get_recent_files(), (QStringList{absolute_path(a), absolute_path(b)}));

        // A folder that holds neither file, so the last check would notice if Open Recent stored
        // the opened file's folder here.
        prefs::set_chooser_dir(QStringLiteral("/somewhere/else"));
        // Queued before the command runs, because the dialog is answered while _run() is still
        // inside it. Picking the second entry makes the move to the top visible.
        _dialogs->item_answers.push_back(QStringLiteral("b.txt"));
        _run(OPEN_RECENT);
        const ItemDialogRequest &request = _dialogs->shown.back().item;
        QCOMPARE(_dialogs->shown.back().kind, ScriptedDialogs::Shown::ITEM);
        QCOMPARE(request.title, QStringLiteral("Open recent level\u2026"));
        QCOMPARE(request.label, QStringLiteral("Open Recent\u2026"));
        // The request was recorded before the choice took effect, so it still has a.txt first. The
        // stored list compared below already has b.txt first.
        QCOMPARE(request.items, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        QCOMPARE(request.current, 0);
        QVERIFY(!request.editable);
        QCOMPARE(prefs::get_recent_files(), (QStringList{absolute_path(b), absolute_path(a)}));
        QCOMPARE(prefs::get_chooser_dir(), QStringLiteral("/somewhere/else"));
    }

    // The two files share a name but hold different levels, so the grid's content afterwards tells
    // which one was opened.
    void same_base_name_opens_the_more_recent()
    {
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("a")));
        QVERIFY(QDir(_files->path()).mkdir(QStringLiteral("b")));
        const QString a = _path(QStringLiteral("a/level"));
        const QString b = _path(QStringLiteral("b/level"));
        _save_as(a);
        _decode_level(QString::fromLatin1(sample_level_text()));
        _save_as(b);
        // Takes the sample level off the grid again, so the comparison below shows that b was
        // really read, and leaves a change that brings up the unsaved-changes question.
        _run(QStringLiteral("Clear All"));

        _dialogs->button_answers.push_back(QMessageBox::Yes); // to the unsaved-changes question
        _dialogs->item_answers.push_back(QStringLiteral("level"));
        _run(OPEN_RECENT);
        // The list is the last dialog shown, after that question. Equal names stay as two entries,
        // since their paths differ.
        QCOMPARE(_dialogs->shown.back().item.items, (QStringList{QStringLiteral("level"), QStringLiteral("level")}));
        QCOMPARE(_encode_level(), sample_level_text());
        QVERIFY(_window->is_saved());
        QCOMPARE(prefs::get_recent_files(), (QStringList{absolute_path(b), absolute_path(a)}));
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
            // Removed behind the program's back: the save has recorded the path, but no file is
            // there when the list is built.
            QVERIFY(QFile::remove(file));
            // Forgets what _save_as() showed, so the count below covers Open Recent alone.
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
        // NoButton marks the row that gives no answer at all. The list must survive it just as it
        // survives No.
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
        QCOMPARE(prefs::get_recent_files(), cleared ? QStringList() : QStringList{absolute_path(file)});
    }
};

QTEST_MAIN(TestRecentFiles)
#include "test_recent_files.moc"
