#include "main_window.h"

#include "http_response.h"
#include "level_widget.h"
#include "mac_help_menu.h"
#include "level_state.h"
#include "tile_set.h"

#include <QCloseEvent>
#include <QMenuBar>

#include <cstdio>
#include <functional>

namespace ow {

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs, quint16 server_port)
    : _dialogs(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>())
{
    setWindowTitle(QStringLiteral("Ostrawick Level Editor"));
    init_grid();
    _level_widget = new LevelWidget(program_images_dir());
    set_on_modified([this] { _mark_modified(); });
    setCentralWidget(_level_widget);
    _level_widget->take_edge_presses_from_window();
    _build_menus();
    clear_mac_help_menu();

    _http_server = _start_server(server_port);
    const QByteArray ip = _get_local_ip().toUtf8();
    std::printf("Current IP address : %s\n", ip.constData());
    std::printf("Ostrawick Level : http://%s:%u%s\n", ip.constData(), unsigned{LEVEL_SERVER_PORT}, LEVEL_PATH);
    std::fflush(stdout);

    adjustSize();
}

MainWindow::~MainWindow()
{
    // The hook points at this window; nothing may call it once we are gone.
    set_on_modified(nullptr);
    if (_http_server)
        _http_server->shutdown();
}

void MainWindow::_build_menus()
{
    struct Item {
        const char *text; // UTF-8: the ellipses are the single character U+2026
        std::function<void()> action;
    };
    const auto add_menu = [this](const char *title, std::initializer_list<Item> items) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(title));
        for (const Item &item : items)
            menu->addAction(QString::fromUtf8(item.text), this, item.action);
    };
    const auto command = [this](void (MainWindow::*action)()) { return [this, action] { (this->*action)(); }; };
    add_menu("File",
             {
                 {"Open\u2026", command(&MainWindow::_action_open)},
                 {"Open Recent\u2026", command(&MainWindow::_action_open_recent)},
                 {"Clear Recent", command(&MainWindow::_action_clear_recent)},
                 {"Save As\u2026", command(&MainWindow::_action_save_as)},
                 {"Quit", [this] { close(); }},
             });
    add_menu("Edit",
             {
                 {"Toggle Editor Size", command(&MainWindow::_action_toggle_size)},
                 {"Clear All", command(&MainWindow::_action_clear)},
                 {"Clear with blocks", command(&MainWindow::_action_clear_blocks)},
                 {"Clear with solid blocks", command(&MainWindow::_action_clear_solid_blocks)},
                 {"Clear with ladders", command(&MainWindow::_action_clear_ladders)},
                 {"Clear with bars", command(&MainWindow::_action_clear_bars)},
             });
    add_menu("Test",
             {
                 {"Verify Level", command(&MainWindow::_action_verify)},
             });
    add_menu("Help",
             {
                 {"About", command(&MainWindow::_action_about)},
                 {"Testing Help", command(&MainWindow::_action_test)},
                 {"Tips", command(&MainWindow::_action_tips)},
             });
}

void MainWindow::_mark_modified()
{
    _saved = false;
}

QMessageBox::StandardButton MainWindow::_show_message(const MessageBoxRequest &request)
{
    return _dialogs->message_box(this, request);
}

void MainWindow::_show_information(const QString &title, const QString &text)
{
    _show_message({QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton});
}

bool MainWindow::_ask_yes_no(const QString &title, const QString &text)
{
    const auto answer =
        _show_message({QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    return answer == QMessageBox::Yes;
}

bool MainWindow::_confirm_discard()
{
    return _saved
        || _ask_yes_no(QStringLiteral("Unsaved changes"),
                       QStringLiteral("You have not saved all changes to your level.  Do you still want to quit?"));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!_confirm_discard()) {
        event->ignore();
        return;
    }
    if (_http_server) {
        _http_server->shutdown();
        _http_server.reset();
    }
    event->accept();
}

} // namespace ow
