// The page's commands that begin and cancel the main panel's native drag and edge resize. The
// docking step carries them out while the left button stays down.
//
// Thread-safe: any thread; the window work runs on the main thread.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "panel/docking/docking_engine.hpp"

namespace velmora::panel {

inline constexpr char kOnlyMainResizesText[] = "只能调整主面板大小";
inline constexpr char kMissingDirectionText[] = "缺少缩放方向";
inline constexpr char kInvalidDirectionText[] = "无效的缩放方向";

// Where an edge drag starts: the window's frame and the pointer, read while the left button is
// down; "WINDOW_RESIZE_CANCELLED" once it is up. Main thread body.
struct ResizeStart {
  Rect frame;
  Point mouse;
};
std::expected<ResizeStart, std::string> capture_resize_start(DockingEngine& engine, std::string_view label);

std::expected<void, std::string> start_main_window_drag(DockingEngine& engine);
// true: the native resize session began.
std::expected<bool, std::string> prepare_main_window_resize(DockingEngine& engine, std::string_view label,
                                                            const std::optional<std::string>& direction);
std::expected<void, std::string> cancel_main_window_resize(DockingEngine& engine, std::string_view label);

}  // namespace velmora::panel
