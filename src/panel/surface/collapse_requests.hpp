// The native roads that ask the main panel to fold away instead of the application hiding or a
// window minimising: the hide and minimise menu items (Ctrl+H, Ctrl+M) and the application's
// will-hide notice. While rail docking is enabled the page is sent `request-panel-collapse` and
// folds the panel to its rail; otherwise the application hides, or the focused window minimises,
// as in any other application.
//
// Threading: the main thread (menu listeners and will-hide observers run there).
#pragma once

#include <string_view>

#include "commands/app_handle.hpp"

namespace velmora::panel::surface {

inline constexpr char kCollapseMenuItem[] = "mac-collapse";
inline constexpr char kMinimizeMenuItem[] = "mac-minimize";

// Sends the main window `request-panel-collapse`; a failure is dropped.
void emit_request_panel_collapse(commands::AppHandle app);

// True when the page folds the panel to its rail rather than the application hiding it.
bool panel_folds_to_rail(commands::AppHandle app);

// Ctrl+M: the focused window, main folded to its rail while rail docking is enabled, any other
// window minimised. Nothing without a focused window.
void minimize_focused_window(commands::AppHandle app);

// Before the application hides: while rail docking is enabled the panel stays on screen (it cannot
// be hidden) and folds to its rail instead.
void on_application_will_hide(commands::AppHandle app);

}  // namespace velmora::panel::surface
