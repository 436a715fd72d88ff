#include "main_window.h"

void MainWindow::_action_open() {}
void MainWindow::_open_file(const QString &) {}
void MainWindow::_action_open_recent() {}
void MainWindow::_action_clear_recent() {}
void MainWindow::_action_save_as() {}
void MainWindow::_save_to_file(const QString &) {}
