// The Test and Help menus: each ends in one information box whose title and
// text are compared character for character, and none touches the level.

#include "window_fixture.h"
#include "main_window.h"
#include "level_server.h"
#include "level_state.h"
#include "level_text.h"
#include "menu_commands.h"
#include "prefs.h"
#include "scripted_dialogs.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ow;

namespace {

// Triggers menu commands by their visible names and checks the message box each one leaves behind.
// The first test runs every command on a saved and on an unsaved level, to show that neither the
// flag nor the level changes. The second loads levels of its own and checks that the verifier's
// answer follows the level now in the grid. Expected texts are built here in full, the tips from a
// list in which each entry becomes a tab, the tip and a line end, so the order of the list and the
// final line end matter.
QString _tips_text()
{
    const QStringList tips = {
        QStringLiteral("There must be exactly one bear and one door."),
        QStringLiteral("There must be at least one candy."),
        QStringLiteral("Performance may degrade if there are lots of bunnies and moving platforms."),
        QStringLiteral("Moving platforms can be no more than 4 blocks wide."),
        QStringLiteral("Scaredy bunnies have red feet."),
        QStringLiteral("Smart bunnies have blue feet."),
    };
    QString text = QStringLiteral("Here are some tips when creating a level:\n");
    for (const QString &tip : tips)
        text += QLatin1Char('\t') + tip + QLatin1Char('\n');
    return text;
}

} // namespace

class TestHelpCommands : public QObject, protected WindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { _init_settings(); }

    void init() { _open_window(); }

    // Destroys the window after every row, before init() opens the next one.
    void cleanup() { _window.reset(); }

    void information_boxes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saved");

        // Expected of the level a new window starts with, so these rows rely on that level holding
        // no candy.
        const QString no_candy =
            QStringLiteral("Level does not have any candy!  Each level must have at least one candy.");
        const QString about = QStringLiteral("Ostrawick Level Editor version 1.1\nRelease Date: 30 April 2020");
        // No route on a test machine gives 127.0.0.1; either way the box
        // shows the address the server side finds now.
        const QString testing = QStringLiteral(
                                    "Run the Ostrawick Level Tester app on your Roku.\n"
                                    "In the app, set the IP address to: ")
            + _get_local_ip();
        // Four commands in two states make eight rows. The state is both the starting condition
        // and the expected result, as no command may change it.
        for (const bool saved : {true, false}) {
            const char *state = saved ? "saved" : "unsaved";
            QTest::addRow("verify, %s", state)
                << QStringLiteral("Verify Level") << QStringLiteral("Verify Level") << no_candy << saved;
            QTest::addRow("about, %s", state) << QStringLiteral("About") << QStringLiteral("About") << about << saved;
            QTest::addRow("testing help, %s", state)
                << QStringLiteral("Testing Help") << QStringLiteral("Testing Help") << testing << saved;
            QTest::addRow("tips, %s", state)
                << QStringLiteral("Tips") << QStringLiteral("Tips") << _tips_text() << saved;
        }
    }

    void information_boxes()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, saved);
        // Without the unsaved rows, a command that wrongly marked the level as saved would go
        // unnoticed.
        if (!saved)
            notify_modified();
        const QByteArray level = _encode_level();

        QVERIFY(trigger_menu_item(*_window, item));
        QCOMPARE(_dialogs->shown.size(), size_t(1));
        const MessageBoxRequest &box = _dialogs->last_message();
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text);
        // Converted explicitly because QCOMPARE wants the same type on both sides, and a single
        // button is an enum value, not a set of flags.
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(_window->is_saved(), saved);
        QCOMPARE(_encode_level(), level);
    }

    // The cells can be counted with a width of 28, which makes 27 the last column. In the first
    // level 18 * 28 = 504 spaces fill rows 0 to 17, so "P" lands at (0, 18) and "G" at (2, 18). In
    // the second, 55 spaces put "G" at index 55, which is (27, 1); the line end takes no cell, and
    // 448 more spaces fill rows 2 to 17 before "P" at (0, 18).
    void verify_shows_the_verifier_message_for_the_current_level_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        // Bear and candy on the bottom row.
        QTest::newRow("reachable") << QString(GRID_WIDTH * 18, QLatin1Char(' ')) + QStringLiteral("P G")
                                   << QStringLiteral("Level is ok.");
        // Row 1 holds candy at (27, 1) that nothing leads up to.
        QTest::newRow("unreachable") << QString(GRID_WIDTH * 2 - 1, QLatin1Char(' ')) + QStringLiteral("G\n")
                + QString(GRID_WIDTH * 16, QLatin1Char(' '))
                + QStringLiteral("P") << QStringLiteral("Can't reach candy at coordinate 27, 1!");
    }

    void verify_shows_the_verifier_message_for_the_current_level()
    {
        QFETCH(QString, level);
        QFETCH(QString, message);
        // Replaces the level the window opened with, and must come before the command, which
        // checks the grid as it stands.
        _decode_level(level);
        QVERIFY(trigger_menu_item(*_window, QStringLiteral("Verify Level")));
        QCOMPARE(_dialogs->last_message().title, QStringLiteral("Verify Level"));
        QCOMPARE(_dialogs->last_message().text, message);
    }
};

QTEST_MAIN(TestHelpCommands)
#include "test_help_commands.moc"
