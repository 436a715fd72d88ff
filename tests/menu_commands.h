#pragma once
// Runs the main window's commands the way the user does, through the items
// of its menu bar, so a test of a command also checks how it is wired.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QTest>

// The item with that text in any menu of the window, or null.
inline QAction *menu_item_or_null(QMainWindow &window, const QString &text)
{
    for (QAction *menu : window.menuBar()->actions())
        if (menu->menu())
            for (QAction *item : menu->menu()->actions())
                if (item->text() == text)
                    return item;
    return nullptr;
}

// The item with that text. When no menu has it, the running test fails with
// a message naming the item, and a stand-in action that belongs to no menu is
// returned, so that triggering it does nothing instead of crashing the test.
inline QAction *find_menu_item(QMainWindow &window, const QString &text)
{
    if (QAction *item = menu_item_or_null(window, text))
        return item;
    const QByteArray message = "no menu item \"" + text.toUtf8() + '"';
    QTest::qFail(message.constData(), __FILE__, __LINE__);
    return new QAction(&window); // owned by the window
}

// False when no menu has that item.
[[nodiscard]] inline bool trigger_menu_item(QMainWindow &window, const QString &text)
{
    QAction *item = menu_item_or_null(window, text);
    if (!item)
        return false;
    item->trigger();
    return true;
}
