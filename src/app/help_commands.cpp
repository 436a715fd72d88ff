#include "main_window.h"

void MainWindow::_action_verify() {}
void MainWindow::_action_about() {}
void MainWindow::_action_test() {}
void MainWindow::_action_tips() {}
