// The render module's one export, which razirava-levels looks up by name
// (see render_loader.h).

#include "render_command.h"
#include "render_loader.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT int razirava_levels_render(const ow::levels::CommandCall &call)
{
    // Checked here, where both sides of the boundary are seen.
    static_assert(std::is_same_v<decltype(&razirava_levels_render), ow::levels::RenderEntry>);
    return ow::levels::run_render(call);
}
