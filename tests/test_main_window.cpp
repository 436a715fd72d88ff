// The main window: its title, its menus and the guard against losing changes.

#include "window_fixture.h"
#include "main_window.h"
#include "level_state.h"
#include "menu_commands.h"
#include "prefs.h"
#include "scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace ow;

class TestMainWindow : public QObject, protected WindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { _init_settings(); }

    void init()
    {
        _open_window();
        _window->show();
    }

    void cleanup() { _window.reset(); }

    void title_and_starting_level()
    {
        QCOMPARE(_window->windowTitle(), QStringLiteral("Ostrawick Level Editor"));
        QCOMPARE(ow::cell_at(10, 10), ow::CellType::DOOR);
        QCOMPARE(ow::cell_at(14, 10), ow::CellType::BEAR);
        QVERIFY(_window->is_saved());
    }

    void menus_in_order()
    {
        const QList<QPair<QString, QStringList>> expected = {
            {QStringLiteral("File"),
             {QStringLiteral("Open\u2026"), QStringLiteral("Open Recent\u2026"), QStringLiteral("Clear Recent"),
              QStringLiteral("Save As\u2026"), QStringLiteral("Quit")}},
            {QStringLiteral("Edit"),
             {QStringLiteral("Toggle Editor Size"), QStringLiteral("Clear All"), QStringLiteral("Clear with blocks"),
              QStringLiteral("Clear with solid blocks"), QStringLiteral("Clear with ladders"),
              QStringLiteral("Clear with bars")}},
            {QStringLiteral("Test"), {QStringLiteral("Verify Level")}},
            {QStringLiteral("Help"), {QStringLiteral("About"), QStringLiteral("Testing Help"), QStringLiteral("Tips")}},
        };
        const QList<QAction *> menus = _window->menuBar()->actions();
        QCOMPARE(menus.size(), expected.size());
        for (int m = 0; m < menus.size(); ++m) {
            QCOMPARE(menus[m]->text(), expected[m].first);
            QStringList items;
            for (QAction *item : menus[m]->menu()->actions()) {
                QVERIFY(!item->isSeparator());
                QVERIFY(item->shortcut().isEmpty());
                items << item->text();
            }
            QCOMPARE(items, expected[m].second);
        }
    }

    // The address to set in the tester app reaches standard output as soon
    // as the window is up, even when that is a pipe or a file (a launcher's
    // log, `razirava | tee`), whose output the C library holds back.
    void start_lines_reach_a_pipe_at_once()
    {
#ifndef Q_OS_UNIX
        QSKIP("standard output is redirected through POSIX descriptors");
#else
        _window.reset();
        std::fflush(stdout);
        int ends[2];
        QVERIFY(::pipe(ends) == 0);
        QVERIFY(::fcntl(ends[0], F_SETFL, O_NONBLOCK) == 0);
        const int saved_stdout = ::dup(STDOUT_FILENO);
        QVERIFY(saved_stdout >= 0);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
        // Fully buffered, as the C library makes it for a pipe or a file, even
        // when this test runs in a terminal.
        std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);

        _open_window();
        // Whatever reached the pipe, read before anything flushes it.
        QByteArray written;
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            written.append(buffer, n);

        std::fflush(stdout);
        ::dup2(saved_stdout, STDOUT_FILENO);
        ::close(saved_stdout);
        ::close(ends[0]);

        const QByteArray prefix = "Current IP address : ";
        const qsizetype at = written.indexOf(prefix);
        QVERIFY2(at >= 0, written.constData());
        const QByteArray address = written.mid(at + prefix.size()).split('\n').constFirst();
        QVERIFY(!address.isEmpty());
        QCOMPARE(written.mid(at), prefix + address + "\nOstrawick Level : http://" + address + ":8000/owlevel.txt\n");
#endif
    }

    void quitting_a_saved_level_asks_nothing()
    {
        find_menu_item(*_window, QStringLiteral("Quit"))->trigger();
        QVERIFY(_dialogs->shown.empty());
        QVERIFY(!_window->isVisible());
    }

    void quitting_with_changes_asks_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes") << QMessageBox::Yes << true;
        QTest::newRow("no") << QMessageBox::No << false;
        // Escape, and the box's own close button, give the box's escape button: No.
        QTest::newRow("escape") << QMessageBox::NoButton << false;
    }

    void quitting_with_changes_asks()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, closes);
        ow::set_current_cell_type(ow::CellType::BRICK);
        ow::toggle_grid_entry(1, 1);
        ow::notify_modified();
        QVERIFY(!_window->is_saved());
        if (answer != QMessageBox::NoButton)
            _dialogs->button_answers.push_back(answer);
        const bool had_server = _window->http_server() != nullptr;

        find_menu_item(*_window, QStringLiteral("Quit"))->trigger();

        QCOMPARE(_dialogs->shown.size(), size_t(1));
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.title, QStringLiteral("Unsaved changes"));
        QCOMPARE(box.text, QStringLiteral("You have not saved all changes to your level.  Do you still want to quit?"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.default_button, QMessageBox::No);
        QCOMPARE(!_window->isVisible(), closes);
        QVERIFY(had_server);
        QCOMPARE(_window->http_server() == nullptr, closes);
        QCOMPARE(ow::cell_at(1, 1), ow::CellType::BRICK);
    }

    void title_bar_close_is_guarded_too()
    {
        ow::notify_modified();
        QVERIFY(!_window->close());
        QVERIFY(_window->isVisible());
        QCOMPARE(_dialogs->last_message().title, QStringLiteral("Unsaved changes"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
