#pragma once
// The main window as the command tests use it: a settings store in a
// temporary folder, a fresh window per test answered by ScriptedDialogs, and
// its commands run through the menu bar. A test class inherits it next to
// QObject and calls its set-up from its own initTestCase() and init().

#include "main_window.h"
#include "file_helpers.h"
#include "level_state.h"
#include "menu_commands.h"
#include "prefs.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class WindowFixture
{
protected:
    QTemporaryDir _settings_dir;
    ScriptedDialogs *_dialogs = nullptr;
    std::unique_ptr<ow::MainWindow> _window;

    void _init_settings()
    {
        QVERIFY(_settings_dir.isValid());
        ow::prefs::init(_settings_dir.filePath(QStringLiteral("settings.ini")));
    }

    void _open_window()
    {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        _dialogs = dialogs.get();
        _window = std::make_unique<ow::MainWindow>(std::move(dialogs), 0);
    }

    void _run(const QString &item) { QVERIFY2(trigger_menu_item(*_window, item), qPrintable(item)); }
};

// The window over a fresh folder of files for each test, for the File menu.
class FileWindowFixture : protected WindowFixture
{
protected:
    std::unique_ptr<QTemporaryDir> _files;

    static inline const QString OPEN = QStringLiteral("Open\u2026");
    static inline const QString OPEN_RECENT = QStringLiteral("Open Recent\u2026");
    static inline const QString SAVE_AS = QStringLiteral("Save As\u2026");

    void _init_files_and_window()
    {
        ow::prefs::settings()->clear();
        _files = std::make_unique<QTemporaryDir>();
        QVERIFY(_files->isValid());
        _open_window();
    }

    void _close_window_and_files()
    {
        _window.reset();
        _files.reset();
    }

    QString _path(const QString &name) const { return _files->filePath(name); }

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
        ow::set_current_cell_type(ow::CellType::CRATE);
        ow::toggle_grid_entry(3, 4);
        ow::notify_modified();
        QVERIFY(!_window->is_saved());
    }

    // The "Error" box, with `description` after the prefix when one is given.
    void _expect_error(const QString &prefix, const QString &description = QString())
    {
        QVERIFY(!_dialogs->shown.empty());
        const ow::MessageBoxRequest &box = _dialogs->last_message();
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

    bool _chooser_dir_stored() const { return ow::prefs::settings()->contains(QStringLiteral("ChooserDir")); }
};
