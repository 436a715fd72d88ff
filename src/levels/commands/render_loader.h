#pragma once
// razirava-levels draws through a module of its own beside the program,
// which alone links Qt Gui: checking, merging and diffing start with Qt
// Core only, and git starts the tool once per file it merges or shows.

#include "command_kit.h"

namespace ow::levels {

// Runs `render` from the module, loaded from the program's own folder (see
// RAZIRAVA_RENDER_MODULE in src/CMakeLists.txt); needs the application
// object. A module that is missing or cannot load is an error line and exit
// status 2.
int run_render_module(const CommandCall &call);
// The same for `review`, which draws every level it shows.
int run_review_module(const CommandCall &call);

// What the module exports under RENDER_ENTRY and REVIEW_ENTRY: run_render
// and run_review themselves.
using RenderEntry = int (*)(const CommandCall &call);
extern const char *const RENDER_ENTRY;
extern const char *const REVIEW_ENTRY;

} // namespace ow::levels
