// Which screen a window belongs to: the screen its frame overlaps most; on equal overlap the one
// whose centre is nearer the window's centre; on a complete tie the later screen of the list.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "panel/geometry/rect_math.hpp"

namespace velmora::panel {

// A screen in top-left coordinates: its frame, its visible frame (less panels and docks) and its
// backing scale (at least 1).
struct ScreenInfo {
  Rect frame;
  Rect visible_frame;
  double scale = 1;
};

// Index into `screens`; nullopt only for an empty list.
std::optional<std::size_t> window_screen_index(std::span<const ScreenInfo> screens, const Rect& window_frame);

// No screen's frame overlaps the window by more than 100 square points.
bool window_off_screen(std::span<const ScreenInfo> screens, const Rect& window_frame);

}  // namespace velmora::panel
