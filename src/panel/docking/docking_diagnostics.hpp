// The docking engine's two diagnostics records: its state every 30 s
// ("window.macos_docking_state") and the end of a native edge resize
// ("window.macos_resize_finished").
//
// Pure functions; any thread.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "app_state/window_policy.hpp"
#include "panel/docking/docking_engine.hpp"

namespace velmora::panel {

inline constexpr char kDockingStateLog[] = "window.macos_docking_state";
inline constexpr char kResizeFinishedLog[] = "window.macos_resize_finished";

nlohmann::json docking_state_context(const app_state::WindowPolicy& policy, const ScreenLayout& layout,
                                     const WidgetMetrics& metrics, std::uint64_t now_ms);

nlohmann::json resize_finished_context(const app_state::WindowPolicy& policy, const ScreenLayout& layout);

}  // namespace velmora::panel
