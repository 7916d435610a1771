/*
 * Stores the region the page describes and sets the window's input shape to match the pointer's
 * current position. Cheap checks run on the calling thread; measuring, building and applying run
 * as one body on the main thread. The region is stored before the shape is derived from it,
 * because the inside test reads the store.
 */
#include "panel/docking/region_commands.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "panel/docking/main_thread_call.hpp"
#include "panel/window_policy_rules.hpp"
#include "platform/shell.hpp"

namespace velmora::panel {
namespace {

using Unexpected = std::unexpected<std::string>;

// A collapsed vertical rail that the page folds itself, drawn as tabs.
bool describes_retained_side_rail(const app_state::WindowPolicy& policy, const RegionRequest& request) {
  // An absent rail_horizontal counts as vertical. An overlay disqualifies the request, because
  // build_interactive_region then ignores the tab shapes.
  const DockMode mode = dock_mode_of(policy);
  return !request.rail_horizontal.value_or(false) && !request.panel_visible && !request.floating_bounds &&
         request.rail_shapes && !request.rail_shapes->empty() && policy.webview_side_rail_collapse.load() &&
         (mode == DockMode::Rail || mode == DockMode::LeftRail);
}

// The two results are opposites: nullopt lets the whole window take clicks, an empty list lets no
// part of it do so.
std::optional<std::vector<Rect>> takes_clicks_shape(bool takes_clicks) {
  if (takes_clicks) return std::nullopt;
  return std::vector<Rect>{};
}

}  // namespace

std::expected<bool, std::string> set_window_interactive_region(DockingEngine& engine, std::string_view label,
                                                               const RegionRequest& request,
                                                               bool retain_side_rail_viewport) {
  const bool main = label == kMainWindowLabel;
  auto& shell = engine.shell();
  // The page measures a layout that is still moving; it asks again once the transition ends.
  if (main && transition_running(engine.policy(), engine.now_ms())) return false;
  if (!shell.window_exists(label)) return Unexpected(platform::window_missing_text(label));
  // A retained rail must come with tab shapes, so a request without them is refused before the
  // stored region is touched.
  if (main && retain_side_rail_viewport && !describes_retained_side_rail(engine.policy(), request)) {
    return Unexpected(kRetainedRailRegionText);
  }
  // Label and request are copied, because the body may run after the caller timed out and its
  // string_view and reference are gone.
  return call_on_main(shell, [&engine, label = std::string(label), request]() -> std::expected<bool, std::string> {
    auto& shell = engine.shell();
    auto layout = engine.list_screens(label);
    if (!layout) return Unexpected(std::move(layout.error()));
    auto built = build_interactive_region(request, layout->window_frame.size);
    if (!built) return Unexpected(std::move(built.error()));
    // The rail does not fit: the window goes back to taking every click, so a stale region cannot
    // leave it unreachable.
    if (!*built) {
      engine.region.clear();
      if (auto set = shell.set_input_shape(label, std::nullopt); !set) return Unexpected(std::move(set.error()));
      return false;
    }
    engine.region.set(std::move(**built));
    // With a button held the new region is stored but the input shape stays as it is for the press
    // under way.
    if (layout->buttons == 0) {
      const bool inside = engine.region.point_inside(layout->window_frame, layout->cursor);
      if (auto set = shell.set_input_shape(label, takes_clicks_shape(inside)); !set) {
        return Unexpected(std::move(set.error()));
      }
    }
    return true;
  });
}

std::expected<void, std::string> clear_window_interactive_region(DockingEngine& engine, std::string_view label) {
  auto& shell = engine.shell();
  if (!shell.window_exists(label)) return Unexpected(platform::window_missing_text(label));
  // The label is copied for the same reason as above: the body can outlast the call.
  return call_on_main(shell, [&engine, label = std::string(label)]() -> std::expected<void, std::string> {
    engine.region.clear();
    return engine.shell().set_input_shape(label, std::nullopt);
  });
}

}  // namespace velmora::panel
