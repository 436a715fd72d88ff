#pragma once
// The editor's only window: owns the board, the menus, the unsaved flag and
// the level server, and asks before closing while changes are unsaved.
// Its commands are spread over files by menu: file_commands.cpp,
// edit_commands.cpp and help_commands.cpp.

#include "dialogs.h"
#include "level_server.h"
#include "cell_types.h"

#include <QMainWindow>

#include <memory>

namespace ow {

class LevelWidget;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Tests hand in their own dialogs and a free port (0); the program uses
    // Qt's dialogs and the port the tester app expects.
    explicit MainWindow(std::unique_ptr<Dialogs> dialogs = nullptr, quint16 server_port = LEVEL_SERVER_PORT);
    ~MainWindow() override;

    bool is_saved() const { return _saved; }
    LevelWidget *level_widget() const { return _level_widget; }
    LevelServer *http_server() const { return _http_server.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void _build_menus();
    void _mark_modified();
    bool _confirm_discard();
    QMessageBox::StandardButton _show_message(const MessageBoxRequest &request);
    void _show_information(const QString &title, const QString &text);
    // A Yes/No question with No the default; true only when the answer is Yes.
    bool _ask_yes_no(const QString &title, const QString &text);

    // File menu
    void _action_open();
    void _open_file(const QString &path);
    void _action_open_recent();
    void _action_clear_recent();
    void _action_save_as();
    void _save_to_file(const QString &path);

    // Edit menu
    void _action_toggle_size();
    void _action_clear();
    void _clear_with(CellType cell_type);
    void _action_clear_blocks();
    void _action_clear_solid_blocks();
    void _action_clear_ladders();
    void _action_clear_bars();

    // Test and Help menus
    void _action_verify();
    void _action_about();
    void _action_test();
    void _action_tips();

    std::unique_ptr<Dialogs> _dialogs;
    bool _saved = true;
    std::unique_ptr<LevelServer> _http_server;
    LevelWidget *_level_widget = nullptr; // owned as the central widget
};

} // namespace ow
