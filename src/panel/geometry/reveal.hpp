// The hidden modes' edge rules: whether the panel sits at its edge, whether the pointer touches
// the band that reveals it, and the heading prediction that catches a pointer crossing the edge
// faster than one sample.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "panel/dock_mode.hpp"
#include "panel/geometry/rect_math.hpp"

namespace velmora::panel {

// The window is at the edge of its hidden mode (left/right within 4 points, top within 2). False
// for the rail modes.
bool docked_at_hidden_edge(DockMode mode, const Rect& window, const Rect& visible);

// The pointer lies in the 4-point band along the hidden mode's screen edge, within the window's
// span. False for the rail modes.
bool in_reveal_band(DockMode mode, const Rect& window, const Rect& screen_frame, Point pointer);

// One pointer sample: the screen frame, the pointer, the dock mode and a monotonic time.
struct PointerSample {
  Rect screen_frame;
  Point pointer;
  DockMode mode = DockMode::Rail;
  std::uint64_t time_ms = 0;
};

// The segment from `previous` to `current` crosses the hidden edge within the window's span: at
// most 200 ms apart, same mode and same screen, exactly one of the two pointers on the screen.
bool heading_crosses_edge(const std::optional<PointerSample>& previous, const PointerSample& current,
                          const Rect& window);

}  // namespace velmora::panel
