// The File menu: open a level, reopen a recent one, forget the recent list,
// save the level under a chosen name.

#include "main_window.h"

#include "level_text.h"
#include "level_widget.h"
#include "prefs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace {

const QString FILE_FILTER = QStringLiteral("All Files (*)");

bool is_separator(QChar ch)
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
QString folder_of(const QString &path)
{
    qsizetype end = path.size();
    while (end > 0 && !is_separator(path[end - 1]))
        --end;
    qsizetype head = end;
    while (head > 0 && is_separator(path[head - 1]))
        --head;
    return path.left(head > 0 ? head : end);
}

// Qt's own text mode drops every CR, so a file with lone-CR line ends would
// lose its line structure; translate CR LF and lone CR to LF here instead.
QString unify_line_ends(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The whole file as text, or an empty optional with the reason in *error.
std::optional<QString> read_text_file(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    // Stateless: a sequence cut off at the end of the file is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        *error = QStringLiteral("the file is not valid UTF-8 text");
        return std::nullopt;
    }
    return unify_line_ends(text);
}

MessageBoxRequest error_box(const QString &text)
{
    return {QMessageBox::Warning, QStringLiteral("Error"), text, QMessageBox::Ok, QMessageBox::NoButton};
}

} // namespace

void MainWindow::_action_open()
{
    const QString path = _dialogs->open_file_name(
        this, {QStringLiteral("Open level\u2026"), prefs::get_chooser_dir(), FILE_FILTER});
    if (path.isEmpty())
        return;
    // Stored before reading, so the next dialog starts here even if this open fails.
    prefs::set_chooser_dir(folder_of(path));
    _open_file(path);
}

void MainWindow::_open_file(const QString &path)
{
    QString error;
    const std::optional<QString> text = read_text_file(path, &error);
    if (!text) {
        // Nothing has been touched yet: level, recent list and flag stay as they were.
        _show_message(error_box(QStringLiteral("The file could not be opened for reading: ") + error));
        return;
    }
    ow::_decode_level(*text);
    prefs::add_to_recent(path);
    _saved = true;
    _level_widget->update();
}

void MainWindow::_action_open_recent()
{
    const QStringList recent = prefs::get_recent_files();
    if (recent.isEmpty()) {
        _show_information(QStringLiteral("Open Recent\u2026"), QStringLiteral("No recent files."));
        return;
    }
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
    const QString path = _dialogs->save_file_name(
        this, {QStringLiteral("Save level\u2026"), prefs::get_chooser_dir(), FILE_FILTER});
    if (path.isEmpty())
        return;
    prefs::set_chooser_dir(folder_of(path));
    if (QFileInfo::exists(path)) {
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
    const QByteArray text = ow::_encode_level();
    // Written to a temporary file beside the target and renamed over it only
    // once every byte is written: a full disk or a crash half-way never costs
    // the user the file they had. Text mode gives the platform's line ends.
    // The explicit flush matters: commit() flushes too, but goes on to rename
    // a short file over the old one when that flush writes only part of it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text) != text.size() || !file.flush()
        || !file.commit()) {
        _show_message(error_box(QStringLiteral("The file could not be saved: ") + file.errorString()));
        return; // the temporary file is discarded with `file`
    }
    prefs::add_to_recent(path);
    _saved = true;
}
