#include "main_window.h"

void MainWindow::_action_toggle_size() {}
void MainWindow::_action_clear() {}
void MainWindow::_clear_with(ow::CellType) {}
void MainWindow::_action_clear_blocks() {}
void MainWindow::_action_clear_solid_blocks() {}
void MainWindow::_action_clear_ladders() {}
void MainWindow::_action_clear_bars() {}
