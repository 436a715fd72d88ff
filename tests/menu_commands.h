#pragma once
// Runs the main window's commands the way the user does, through the items
// of its menu bar, so a test of a command also checks how it is wired.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>

inline QAction *find_menu_item(QMainWindow &window, const QString &text)
{
    for (QAction *menu : window.menuBar()->actions())
        if (menu->menu())
            for (QAction *item : menu->menu()->actions())
                if (item->text() == text)
                    return item;
    return nullptr;
}

// False when no menu has that item.
[[nodiscard]] inline bool trigger_menu_item(QMainWindow &window, const QString &text)
{
    QAction *item = find_menu_item(window, text);
    if (!item)
        return false;
    item->trigger();
    return true;
}
