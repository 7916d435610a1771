/*
 * Turns the window policy, the screen layout and the widget metrics into JSON objects for the
 * diagnostics log. Both functions only read what they are handed; the docking step gathers layout
 * and metrics first and passes the result to its log writer.
 */
#include "panel/docking/docking_diagnostics.hpp"

#include "panel/window_policy_rules.hpp"

namespace velmora::panel {

// The policy fields are loaded one after another, so a change from another thread can fall between
// two of them.
nlohmann::json docking_state_context(const app_state::WindowPolicy& policy, const ScreenLayout& layout,
                                     const WidgetMetrics& metrics, std::uint64_t now_ms) {
  const Rect& frame = layout.screen.frame;
  const Rect& visible = layout.screen.visible_frame;
  const nlohmann::json policy_context = {
      {"mode", policy.dock_mode.load()},
      {"enabled", policy.enabled.load()},
      {"ready", policy.surface_configured.load() && !policy.login_required.load()},
      {"uiOrInteractionBlocked", policy.ui_or_interaction_blocked.load()},
      {"editorOpen", policy.editor_open.load()},
      {"previewOpen", policy.preview_open.load()},
      {"exportOpen", policy.export_open.load()},
      {"editorCloseGrace", policy.editor_close_grace.load()},
      {"revealHold", reveal_hold_active(policy, now_ms)},
      {"hiddenToDock", policy.hidden_to_dock.load()},
  };
  // Insets run left, top, right, bottom: a 1920 by 1080 screen whose visible frame starts at y 24
  // and fills the rest gives 0, 24, 0, 0.
  return {
      {"policy", policy_context},
      {"screenCount", layout.screens.size()},
      {"scale", layout.screen.scale},
      {"screenSize", {frame.size.width, frame.size.height}},
      {"workInsets",
       {visible.position.x - frame.position.x, visible.position.y - frame.position.y,
        right_of(frame) - right_of(visible), bottom_of(frame) - bottom_of(visible)}},
      {"panelSize", {layout.window_frame.size.width, layout.window_frame.size.height}},
      {"nearLeft", metrics.near_left_edge},
      {"nearRight", metrics.near_right_edge},
      {"cursorInside", metrics.cursor_inside},
      {"buttonsDown", layout.buttons},
  };
}

nlohmann::json resize_finished_context(const app_state::WindowPolicy& policy, const ScreenLayout& layout) {
  return {
      {"dockMode", policy.dock_mode.load()},
      {"autoCollapse", policy.enabled.load()},
      {"width", layout.window_frame.size.width},
      {"height", layout.window_frame.size.height},
      {"scale", layout.screen.scale},
  };
}

}  // namespace velmora::panel
