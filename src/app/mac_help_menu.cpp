#include "mac_help_menu.h"

#include <dlfcn.h>

namespace ow {

// Reached through the Objective-C runtime so the program needs no
// Objective-C++ sources; any failure simply leaves the help menu alone.
void clear_mac_help_menu()
{
    void *objc = dlopen("/usr/lib/libobjc.A.dylib", RTLD_LAZY);
    if (!objc)
        return;
    using GetClass = void *(*)(const char *);
    using RegisterName = void *(*)(const char *);
    using SendNoArg = void *(*)(void *, void *);
    using SendPointer = void *(*)(void *, void *, void *);
    const auto get_class = reinterpret_cast<GetClass>(dlsym(objc, "objc_getClass"));
    const auto register_name = reinterpret_cast<RegisterName>(dlsym(objc, "sel_registerName"));
    void *send = dlsym(objc, "objc_msgSend");
    if (!get_class || !register_name || !send)
        return;
    void *ns_application = get_class("NSApplication");
    if (!ns_application)
        return;
    void *app = reinterpret_cast<SendNoArg>(send)(ns_application, register_name("sharedApplication"));
    if (app)
        reinterpret_cast<SendPointer>(send)(app, register_name("setHelpMenu:"), nullptr);
}

} // namespace ow
