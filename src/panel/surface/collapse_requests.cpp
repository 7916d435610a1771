/*
 * Decides between folding the panel in the page and acting on the window natively, by asking the
 * docking policy anew on each request. Folding is an event sent to the page; no frame changes
 * here.
 */
#include "panel/surface/collapse_requests.hpp"

#include "app_state/window_policy.hpp"
#include "commands/state_registry.hpp"
#include "panel/docking/docking_engine.hpp"
#include "panel/window_policy_rules.hpp"
#include "platform/shell.hpp"

namespace velmora::panel::surface {

void emit_request_panel_collapse(commands::AppHandle app) {
  if (app.shell != nullptr) (void)app.shell->emit_to(kMainWindowLabel, kRequestCollapseEvent, nullptr);
}

bool panel_folds_to_rail(commands::AppHandle app) {
  auto policy = app.states ? app.states->get<app_state::WindowPolicy>() : nullptr;
  return rail_docking_enabled(policy.get());
}

void minimize_focused_window(commands::AppHandle app) {
  if (app.shell == nullptr) return;
  for (const auto& label : app.shell->window_labels()) {
    auto state = app.shell->window_state(label);
    // A window whose state cannot be read is passed over like an unfocused one.
    if (!state || !state->focused) continue;
    if (label == kMainWindowLabel && panel_folds_to_rail(app)) {
      emit_request_panel_collapse(app);
    } else {
      (void)app.shell->minimize_window(label);
    }
    return;
  }
}

void on_application_will_hide(commands::AppHandle app) {
  if (!panel_folds_to_rail(app)) return;
  // Hiding is switched off before the page is asked to fold, so the window is still there when the
  // page handles the event.
  if (app.shell != nullptr && app.shell->window_exists(kMainWindowLabel)) {
    (void)app.shell->set_can_hide(kMainWindowLabel, false);
  }
  emit_request_panel_collapse(app);
}

}  // namespace velmora::panel::surface
