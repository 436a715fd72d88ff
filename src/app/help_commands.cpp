// The Test and Help menus: the level check, the version, how to test a level
// on the device, and tips for good levels. None of them touches the level.

#include "main_window.h"

#include "level_server.h"
#include "level_verifier.h"

namespace ow {

void MainWindow::_action_verify()
{
    _show_information(QStringLiteral("Verify Level"), _verify_level());
}

void MainWindow::_action_about()
{
    _show_information(QStringLiteral("About"),
                      QStringLiteral("Ostrawick Level Editor version " RAZIRAVA_VERSION "\n"
                                     "Release Date: 30 April 2020"));
}

void MainWindow::_action_test()
{
    // Asked afresh: the machine may have changed networks since start-up.
    _show_information(QStringLiteral("Testing Help"),
                      QStringLiteral("Run the Ostrawick Level Tester app on your Roku.\n"
                                     "In the app, set the IP address to: ")
                          + _get_local_ip());
}

void MainWindow::_action_tips()
{
    _show_information(QStringLiteral("Tips"),
                      QStringLiteral("Here are some tips when creating a level:\n"
                                     "\tThere must be exactly one bear and one door.\n"
                                     "\tThere must be at least one candy.\n"
                                     "\tPerformance may degrade if there are lots of bunnies and moving platforms.\n"
                                     "\tMoving platforms can be no more than 4 blocks wide.\n"
                                     "\tScaredy bunnies have red feet.\n"
                                     "\tSmart bunnies have blue feet.\n"));
}

} // namespace ow
