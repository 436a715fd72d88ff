#include "dialogs.h"

#include <QFileDialog>
#include <QInputDialog>

namespace ow {

QMessageBox::StandardButton QtDialogs::message_box(QWidget *parent, const MessageBoxRequest &request)
{
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    if (request.default_button != QMessageBox::NoButton)
        box.setDefaultButton(request.default_button);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString QtDialogs::open_file_name(QWidget *parent, const FileDialogRequest &request)
{
    return QFileDialog::getOpenFileName(parent, request.caption, request.dir, request.filter);
}

QString QtDialogs::save_file_name(QWidget *parent, const FileDialogRequest &request)
{
    return QFileDialog::getSaveFileName(parent, request.caption, request.dir, request.filter);
}

std::optional<QString> QtDialogs::item(QWidget *parent, const ItemDialogRequest &request)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, request.title, request.label, request.items, request.current,
                                                 request.editable, &ok);
    if (!ok)
        return std::nullopt;
    return chosen;
}

} // namespace ow
