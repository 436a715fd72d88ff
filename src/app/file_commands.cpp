// The File menu: open a level, reopen a recent one, forget the recent list,
// save the level under a chosen name.

#include "main_window.h"

#include "level_file.h"
#include "level_text.h"
#include "prefs.h"

#include <QFileInfo>

#include <optional>

namespace ow {

namespace {

const QString FILE_FILTER = QStringLiteral("All Files (*)");
const QString UNSAVED_CHANGES = QStringLiteral("Unsaved changes");
const QString UNSAVED_OPEN_QUESTION =
    QStringLiteral("You have not saved all changes to your level.  Do you still want to open another level?");

bool _is_separator(QChar ch)
{
#ifdef Q_OS_WIN
    return ch == QLatin1Char('/') || ch == QLatin1Char('\\');
#else
    return ch == QLatin1Char('/');
#endif
}

// The chosen path less its last component, spelled exactly as the dialog
// returned it: the user should find the folder as they left it, so nothing
// is cleaned up or made absolute. The separators before the last component go
// too, unless they are all there is (the root).
QString _folder_of(const QString &path)
{
    qsizetype end = path.size();
    while (end > 0 && !_is_separator(path[end - 1]))
        --end;
    qsizetype head = end;
    while (head > 0 && _is_separator(path[head - 1]))
        --head;
    return path.left(head > 0 ? head : end);
}

MessageBoxRequest _error_box(const QString &text)
{
    return {QMessageBox::Warning, QStringLiteral("Error"), text, QMessageBox::Ok, QMessageBox::NoButton};
}

} // namespace

void MainWindow::_action_open()
{
    // Asked before a file is chosen, so that No leaves everything as it
    // was, the chooser folder included.
    if (!_saved && !_ask_yes_no(UNSAVED_CHANGES, UNSAVED_OPEN_QUESTION))
        return;
    const QString path =
        _dialogs->open_file_name(this, {QStringLiteral("Open level\u2026"), prefs::get_chooser_dir(), FILE_FILTER});
    if (path.isEmpty())
        return;
    // Stored before reading, so the next dialog starts here even if this open fails.
    prefs::set_chooser_dir(_folder_of(path));
    _open_file(path);
}

void MainWindow::_open_file(const QString &path)
{
    QString error;
    const std::optional<QString> text = read_level_file(path, &error);
    if (!text) {
        // Nothing has been touched yet: level, recent list and flag stay as they were.
        _show_message(_error_box(QStringLiteral("The file could not be opened for reading: ") + error));
        return;
    }
    _decode_level(*text);
    prefs::add_to_recent(path);
    _saved = true;
}

void MainWindow::_action_open_recent()
{
    const QStringList recent = prefs::get_recent_files();
    if (recent.isEmpty()) {
        _show_information(QStringLiteral("Open Recent\u2026"), QStringLiteral("No recent files."));
        return;
    }
    // Asked once there is something to open, before the list is shown.
    if (!_saved && !_ask_yes_no(UNSAVED_CHANGES, UNSAVED_OPEN_QUESTION))
        return;
    QStringList names;
    for (const QString &path : recent)
        names << QFileInfo(path).fileName();
    const std::optional<QString> chosen = _dialogs->item(
        this, {QStringLiteral("Open recent level\u2026"), QStringLiteral("Open Recent\u2026"), names, 0, false});
    if (!chosen)
        return;
    // Base names may repeat; the list is most recent first, so the first match wins.
    const qsizetype index = names.indexOf(*chosen);
    if (index >= 0)
        _open_file(recent[index]);
}

void MainWindow::_action_clear_recent()
{
    if (_ask_yes_no(QStringLiteral("Clear Recent Files"),
                    QStringLiteral("Are you sure you want to clear list of recent files?")))
        prefs::clear_recent();
}

void MainWindow::_action_save_as()
{
    const QString path =
        _dialogs->save_file_name(this, {QStringLiteral("Save level\u2026"), prefs::get_chooser_dir(), FILE_FILTER});
    if (path.isEmpty())
        return;
    prefs::set_chooser_dir(_folder_of(path));
    // A link that leads round in a loop counts too: what it hides cannot be known.
    if (level_file_exists(path)) {
        const auto answer = _show_message({
            QMessageBox::Question,
            QStringLiteral("Save over existing file?"),
            QStringLiteral("Save over existing file?  This will overwrite the existing file, deleting any "
                           "existing data there."),
            QMessageBox::Save | QMessageBox::Cancel,
            QMessageBox::Cancel,
        });
        if (answer != QMessageBox::Save)
            return;
    }
    _save_to_file(path);
}

void MainWindow::_save_to_file(const QString &path)
{
    QString error;
    if (!write_level_file(path, _encode_level(), &error)) {
        _show_message(_error_box(QStringLiteral("The file could not be saved: ") + error));
        return;
    }
    prefs::add_to_recent(path);
    _saved = true;
}

} // namespace ow
