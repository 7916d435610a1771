// The page's commands for the main panel's interactive region: where the transparent window takes
// clicks and where they fall through to the windows below.
//
// Thread-safe: any thread; the window work runs on the main thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "panel/docking/docking_engine.hpp"
#include "panel/geometry/interactive_region.hpp"

namespace velmora::panel {

inline constexpr char kRetainedRailRegionText[] = "收起页签缺少有效的窗口交互区域";

// true: the region applies. false: the main panel is in a layout transition (the page asks again
// once it ends; nothing changes), or the rail does not fit the viewport (the region is cleared
// and the window takes every click). A malformed overlay or tab list fails with its text and
// keeps the previous region.
std::expected<bool, std::string> set_window_interactive_region(DockingEngine& engine, std::string_view label,
                                                               const RegionRequest& request,
                                                               bool retain_side_rail_viewport);

std::expected<void, std::string> clear_window_interactive_region(DockingEngine& engine, std::string_view label);

}  // namespace velmora::panel
