#pragma once
// The one way the main window talks to the user through modal dialogs.
// The window is handed an implementation: the real one shows Qt's standard
// boxes and file dialogs; tests hand in one that checks what would be shown
// and answers without a person.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace ow {

struct MessageBoxRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

struct FileDialogRequest {
    QString caption;
    QString dir;
    QString filter;
};

struct ItemDialogRequest {
    QString title;
    QString label;
    QStringList items;
    int current = 0;
    bool editable = false;
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // Returns the button chosen; closing or escaping the box gives its escape button.
    virtual QMessageBox::StandardButton message_box(QWidget *parent, const MessageBoxRequest &request) = 0;
    // Empty when the user cancels.
    virtual QString open_file_name(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual QString save_file_name(QWidget *parent, const FileDialogRequest &request) = 0;
    // Empty when the user cancels.
    virtual std::optional<QString> item(QWidget *parent, const ItemDialogRequest &request) = 0;
};

// Qt's standard dialogs.
class QtDialogs final : public Dialogs
{
public:
    QMessageBox::StandardButton message_box(QWidget *parent, const MessageBoxRequest &request) override;
    QString open_file_name(QWidget *parent, const FileDialogRequest &request) override;
    QString save_file_name(QWidget *parent, const FileDialogRequest &request) override;
    std::optional<QString> item(QWidget *parent, const ItemDialogRequest &request) override;
};

} // namespace ow
