#pragma once
// On macOS, Qt's window menu bar gets a system Help menu with a search field
// added by AppKit; clearing NSApp's help menu keeps ours the only one.

#include <QtGlobal>

namespace ow {

#ifdef Q_OS_MACOS
void clear_mac_help_menu();
#else
inline void clear_mac_help_menu()
{}
#endif

} // namespace ow
