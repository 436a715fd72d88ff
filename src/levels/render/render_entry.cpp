// The render module's exports, one per command that draws, which
// razirava-levels looks up by name (see render_loader.h).

#include "render_command.h"
#include "render_loader.h"
#include "review_command.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT int razirava_levels_render(const ow::levels::CommandCall &call)
{
    // Checked here, where both sides of the boundary are seen.
    static_assert(std::is_same_v<decltype(&razirava_levels_render), ow::levels::RenderEntry>);
    return ow::levels::run_render(call);
}

extern "C" Q_DECL_EXPORT int razirava_levels_review(const ow::levels::CommandCall &call)
{
    static_assert(std::is_same_v<decltype(&razirava_levels_review), ow::levels::RenderEntry>);
    return ow::levels::run_review(call);
}
