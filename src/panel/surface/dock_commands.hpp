// The commands that dock, expand and collapse the main panel and read back where a window is: the
// page's policy, docking by mode with the panel geometry, the collapsed rail flush to its edge, the
// collapse the page asks for, `WidgetMetrics`, and a window brought back onto a screen.
//
// Threading: any thread (the command thread); window work runs on the main thread through the
// runner, at most 5 s ("macOS 窗口操作超时").
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app_state/window_policy.hpp"
#include "panel/dock_mode.hpp"
#include "panel/docking_scale.hpp"
#include "panel/surface/surface_context.hpp"

namespace velmora::panel::surface {

inline constexpr std::string_view kBadWindowSizeText = "无效的窗口尺寸";
inline constexpr std::string_view kPanelResizingText = "面板正在调整大小";

struct PolicyRequest {
  bool enabled = false;
  double expanded_width = 0;
  std::optional<bool> suspended{};
  std::optional<bool> transitioning{};
  std::optional<bool> pause_edge_fullscreen{};
  std::optional<bool> webview_side_rail_collapse{};
  std::optional<std::string> dock_mode{};
  std::optional<double> ui_scale_percent{};
  std::optional<std::int64_t> side_rail_width{};
};

// Stores the page's docking policy; `now_ms` is the monotonic clock of the policy's deadlines.
void configure_window_policy(app_state::WindowPolicy& policy, DockingScale& scale, const PolicyRequest& request,
                             std::uint64_t now_ms);

struct DockRequest {
  std::string label;
  bool expanded = true;
  double width = 0;
  double height = 0;
  std::optional<std::int32_t> top_rail_left{};  // physical pixels
  std::optional<bool> reveal_window{};
  std::optional<bool> resize_side_rail{};
};

// The width must be finite and positive, the height a normal positive number.
bool valid_dock_size(double width, double height);

// `WidgetMetrics` of the window after docking it, as the page's record.
std::expected<nlohmann::ordered_json, std::string> dock_window(const SurfaceContext& context, const DockRequest& request);

// Sets the window's frame for `mode` (expanded or as its rail) on its screen's work area and
// answers the metrics after the change. The main window hidden to the taskbar, and a collapse while
// a button is held or a native drag or resize runs, change nothing.
struct DockFrame {
  bool expanded = true;
  DockMode mode = DockMode::Rail;
  bool always_on_top = false;
  double width = 0;
  double height = 0;
  bool reveal = false;
  std::optional<std::int32_t> top_rail_left{};
};
std::expected<WidgetMetrics, std::string> apply_dock_frame(const SurfaceContext& context, std::string_view label,
                                                           const DockFrame& frame);

std::expected<void, std::string> snap_collapsed_window(const SurfaceContext& context, std::string_view label);
std::expected<bool, std::string> auto_collapse_window(const SurfaceContext& context, std::string_view label,
                                                      bool enabled);
std::expected<nlohmann::ordered_json, std::string> widget_metrics(const SurfaceContext& context,
                                                                  std::string_view label);
std::expected<void, std::string> ensure_widget_visible(const SurfaceContext& context, std::string_view label);

}  // namespace velmora::panel::surface
