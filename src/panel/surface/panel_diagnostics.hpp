// The two diagnostics of the main panel's page: the side rail's measured geometry (one log line),
// and the page's collapse state, which is read and checked but no longer recorded.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "panel/dock_mode.hpp"

namespace velmora::panel::surface {

inline constexpr std::string_view kBadRailGeometryText = "无效的页签尺寸";
inline constexpr std::string_view kRailGeometryEvent = "window.left_rail_geometry";
inline constexpr std::string_view kOnlyMainCollapseStateText = "只接受主面板的收起状态";
inline constexpr std::string_view kCollapseDiagnosticsDisabledText = "COLLAPSE_DIAGNOSTICS_DISABLED";

struct RailGeometry {
  std::string label;
  double rail_left = 0;
  double rail_width = 0;
  double viewport_width = 0;
  double viewport_height = 0;
  double viewport_scale = 0;
};

// The log context of a rail geometry, or "无效的页签尺寸" for another window than main, a
// non-finite number, or a rail width or viewport that is not positive (the rail's left may be
// negative). The rail overflows when it ends more than half a point past the viewport's right or
// starts more than half a point before its left.
std::expected<nlohmann::json, std::string> rail_geometry_context(const RailGeometry& geometry);

enum class DockState { Free, DockedExpanded, DockedCollapsed };

// The page's docking state as it reports it.
struct FrontendState {
  DockMode mode = DockMode::Rail;
  DockState state = DockState::Free;
  bool auto_collapse = false, pinned = false, collapsed = false, side_docked = false, visible = false,
       document_focused = false, should_stay_expanded = false, interaction = false, resize_edge = false,
       editing = false, ui = false, activation = false, geometry = false, reveal_guard = false;
  std::uint16_t sources = 0;
  std::vector<std::string> surfaces;
};

// An object with the 18 keys, or an array of the 18 values in key order. The mode and the state are
// a variant's text or a map with that single key. The failure text is the JSON reader's.
std::expected<FrontendState, std::string> read_frontend_state(const nlohmann::json& value);

// The answer to a collapse state from the window `label`: always a failure; nothing is recorded.
std::string frontend_collapse_refusal(std::string_view label);

}  // namespace velmora::panel::surface
