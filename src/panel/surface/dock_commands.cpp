/*
 * Turns the page's docking requests into window frames, from the stored policy, the window's
 * screen and the panel geometry. Docking and snapping meet in apply_dock_frame, which checks the
 * size and does the window work as one main-thread call; collapsing in a hidden mode hides the
 * window instead. A native drag or resize can begin between the command thread's check and that
 * call, so the main-thread body looks again. The metrics handed back are read from the window, not
 * computed from the request.
 */
#include "panel/surface/dock_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "panel/geometry/panel_frame.hpp"
#include "panel/docking/main_thread_call.hpp"
#include "panel/surface/native_status.hpp"
#include "panel/window_policy_rules.hpp"

namespace velmora::panel::surface {
namespace {

// Milliseconds. This is how long a transition lasts at the longest when the page does not report
// its end.
constexpr std::uint64_t kTransitionMs = 5000;
constexpr std::uint64_t kTransitionEndHoldMs = 300;
constexpr std::uint64_t kExpandHoldMs = 350;
// Before UI scaling; snap_collapsed_window applies the scale.
constexpr double kHiddenStripWidth = 56;

std::expected<void, std::string> window_exists(const SurfaceContext& context, std::string_view label) {
  if (!context.shell().window_exists(label)) return std::unexpected(platform::window_missing_text(label));
  return {};
}

// Tests the remaining room instead of the sum, which would wrap. With a 10 below the maximum and b
// = 5000 the result is the maximum, a deadline far ahead, where a wrapped sum would give 4989, one
// long past.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The main-thread body of apply_dock_frame.
std::expected<WidgetMetrics, std::string> dock_frame_on_main(const SurfaceContext& context, const std::string& label,
                                                             const DockFrame& request) {
  auto layout = context.engine.list_screens(label);
  if (!layout) return std::unexpected(layout.error());
  auto& policy = context.policy();
  const bool is_main = label == kMainWindowLabel;
  const bool held = layout->buttons != 0 || context.engine.sessions.interaction_in_progress();
  // Nothing is changed, yet the answer is a success with the current metrics, so the page can go
  // on from the frame as it stands.
  if ((is_main && policy.hidden_to_dock) || (!request.expanded && held)) {
    return context.engine.read_widget_metrics(label);
  }

  const ScreenInfo& screen = layout->screen;
  PanelFrameRequest geometry;
  geometry.area = screen.visible_frame;
  geometry.mode = request.mode;
  geometry.expanded = request.expanded;
  geometry.rail_width = context.engine.scale.side_rail();
  geometry.origin = layout->window_frame.position;
  geometry.height_limit = screen.frame.size.height;
  geometry.size = {request.width, request.height};
  geometry.scale = context.engine.scale.ui_scale();
  Rect frame = rail_panel_geometry(geometry);
  // The request is in physical pixels, the area is not: 2400 at scale 2 becomes 1200. In an area
  // from 0 to 1440 a panel 400 wide may start at 1040 at the furthest, so it ends up there. The
  // upper bound falls below the lower one when the panel is wider than the area.
  if (request.mode == DockMode::TopRail && request.top_rail_left) {
    const Rect& area = screen.visible_frame;
    frame.position.x = clamp_low_first(*request.top_rail_left / screen.scale, area.position.x,
                                       area.position.x + area.size.width - frame.size.width);
  }

  // Region and layer are settled before the frame is set, so a failure in either leaves the old
  // frame in place.
  if (request.expanded && is_main) {
    if (auto cleared = context.engine.clear_interactive_region(); !cleared) return std::unexpected(cleared.error());
  }
  if (is_main) {
    if (auto layered = context.engine.apply_window_layer(policy.always_on_top, policy.pause_edge_fullscreen); !layered) {
      return std::unexpected(layered.error());
    }
  }
  if (auto set = native(context.shell().set_window_frame(label, frame), label); !set) return std::unexpected(set.error());
  // Announced after the frame was set successfully; a failed change leaves no frame awaited.
  if (request.expanded && is_main) context.engine.await_dock_frame(frame);
  if (request.reveal) {
    if (auto front = native(context.shell().order_front(label), label); !front) return std::unexpected(front.error());
  }
  // Read after the change, so the page learns the frame the window really has.
  return context.engine.read_widget_metrics(label);
}

std::expected<nlohmann::ordered_json, std::string> as_record(std::expected<WidgetMetrics, std::string> metrics) {
  if (!metrics) return std::unexpected(std::move(metrics.error()));
  return widget_metrics_json(*metrics);
}

}  // namespace

// Optional members left out keep the stored value, except webview_side_rail_collapse, which then
// becomes false.
void configure_window_policy(app_state::WindowPolicy& policy, DockingScale& scale, const PolicyRequest& request,
                             std::uint64_t now_ms) {
  if (request.ui_scale_percent) {
    // A percentage the clamp gives no value for leaves the scale as it was.
    if (auto percent = clamp_ui_scale_percent(*request.ui_scale_percent)) scale.ui_scale_percent = *percent;
  }
  if (request.side_rail_width) scale.side_rail_width = clamp_side_rail_width(*request.side_rail_width);
  policy.webview_side_rail_collapse = request.webview_side_rail_collapse.value_or(false);
  // An absent value equals neither true nor false, so it leaves the deadline alone. On an end at
  // 10000, a deadline of 12000 is cleared and replaced by the short hold; one of 9000 has already
  // run out and adds none.
  if (request.transitioning == true) {
    policy.transition_until = saturating_add(now_ms, kTransitionMs);
  } else if (request.transitioning == false) {
    // A transition that ends early still holds the panel briefly, so its last frame can settle.
    if (policy.transition_until.exchange(0) > now_ms) store_max_deadline_ms(policy, kTransitionEndHoldMs, now_ms);
  }
  policy.enabled = request.enabled;
  if (request.suspended) policy.ui_or_interaction_blocked = *request.suspended;
  // A smaller width, or NaN, fails this comparison and the earlier width stays.
  if (request.expanded_width >= app_state::kMinExpandedWidth) policy.expanded_width = request.expanded_width;
  if (request.dock_mode) {
    const auto mode = static_cast<std::uint8_t>(parse_dock_mode(*request.dock_mode));
    // The exchange shows whether the mode really changed: sending the same mode again must not
    // unfold a collapsed panel.
    if (policy.dock_mode.exchange(mode) != mode) policy.collapsed = false;
  }
  if (request.pause_edge_fullscreen) policy.pause_edge_fullscreen = *request.pause_edge_fullscreen;
}

// Both tests reject NaN and infinity; isnormal also rejects subnormal heights such as 1e-310.
bool valid_dock_size(double width, double height) {
  return std::isfinite(width) && width > 0 && std::isnormal(height) && height > 0;
}

std::expected<WidgetMetrics, std::string> apply_dock_frame(const SurfaceContext& context, std::string_view label,
                                                           const DockFrame& frame) {
  if (!valid_dock_size(frame.width, frame.height)) return std::unexpected(std::string(kBadWindowSizeText));
  // The label is copied, because the work may run after a time-out, when the caller's text may be
  // gone.
  return call_on_main(context.shell(), [context, name = std::string(label), frame] {
    return dock_frame_on_main(context, name, frame);
  });
}

std::expected<nlohmann::ordered_json, std::string> dock_window(const SurfaceContext& context,
                                                               const DockRequest& request) {
  if (auto exists = window_exists(context, request.label); !exists) return std::unexpected(exists.error());
  auto& policy = context.policy();
  auto& sessions = context.engine.sessions;
  // An empty optional differs from false, so a request that says nothing reveals the window,
  // provided the policy's ready state is 0.
  const bool reveal = request.reveal_window != false && window_policy_ready_state(policy) == 0;
  const bool resizing_rail = request.resize_side_rail == true;
  if (request.expanded && !resizing_rail) extend_reveal_hold(policy, kExpandHoldMs, context.engine.now_ms());
  // During a drag or resize a rail resize is refused with an error, while a plain collapse just
  // gets the current metrics.
  if (resizing_rail && sessions.interaction_in_progress()) return std::unexpected(std::string(kPanelResizingText));
  if (!request.expanded && sessions.interaction_in_progress()) return widget_metrics(context, request.label);

  const DockMode mode = dock_mode_of(policy);
  DockFrame frame{request.expanded, mode, policy.always_on_top, request.width, request.height, reveal,
                  request.top_rail_left};
  if (!is_hidden_mode(mode)) return as_record(apply_dock_frame(context, request.label, frame));

  if (request.expanded) {
    auto metrics = apply_dock_frame(context, request.label, frame);
    // Cleared after the docking succeeded, so a failed expansion leaves the panel marked as
    // collapsed.
    if (metrics) policy.collapsed = false;
    return as_record(std::move(metrics));
  }
  // Measured before the hide, so the page receives the frame the panel had while it was open.
  auto before = context.engine.read_widget_metrics(request.label);
  if (!before) return std::unexpected(before.error());
  if (sessions.interaction_in_progress()) return widget_metrics_json(*before);
  // show_main_after_startup reads this flag and leaves a collapsed panel's window hidden.
  policy.collapsed = true;
  if (auto hidden = native(context.shell().hide_window(request.label), request.label); !hidden) {
    return std::unexpected(hidden.error());
  }
  return widget_metrics_json(*before);
}

std::expected<void, std::string> snap_collapsed_window(const SurfaceContext& context, std::string_view label) {
  if (auto exists = window_exists(context, label); !exists) return exists;
  auto metrics = context.engine.read_widget_metrics(label);
  if (!metrics) return std::unexpected(metrics.error());
  // With a button down the window may still be on its way, so it stays put and the call succeeds.
  if (metrics->any_button_down) return {};
  auto& policy = context.policy();
  const DockMode mode = dock_mode_of(policy);
  // A top rail keeps its measured width. Other modes take the strip: at a UI scale of 1.25 that is
  // 56 × 1.25 = 70.
  const double width = mode == DockMode::TopRail ? metrics->width : kHiddenStripWidth * context.engine.scale.ui_scale();
  auto docked = apply_dock_frame(context, label, {false, mode, policy.always_on_top, width, metrics->height, true, {}});
  if (!docked) return std::unexpected(docked.error());
  return {};
}

std::expected<bool, std::string> auto_collapse_window(const SurfaceContext& context, std::string_view label,
                                                      bool enabled) {
  if (auto exists = window_exists(context, label); !exists) return std::unexpected(exists.error());
  auto& policy = context.policy();
  const DockMode mode = dock_mode_of(policy);
  // This refusal and the two below answer false, not an error: the panel may simply not collapse
  // now.
  if (collapse_blocked(policy, context.engine.now_ms())) return false;
  // The page folds its side rail itself.
  if (policy.webview_side_rail_collapse && (mode == DockMode::Rail || mode == DockMode::LeftRail)) return false;
  if (context.engine.sessions.interaction_in_progress()) return false;
  return context.engine.collapse_to_rail(enabled, mode, policy.always_on_top);
}

std::expected<nlohmann::ordered_json, std::string> widget_metrics(const SurfaceContext& context,
                                                                  std::string_view label) {
  if (auto exists = window_exists(context, label); !exists) return std::unexpected(exists.error());
  return as_record(context.engine.read_widget_metrics(label));
}

std::expected<void, std::string> ensure_widget_visible(const SurfaceContext& context, std::string_view label) {
  if (auto exists = window_exists(context, label); !exists) return exists;
  return context.engine.ensure_window_on_screen(label);
}

}  // namespace velmora::panel::surface
