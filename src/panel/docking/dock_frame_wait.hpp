// Waiting for the frame a dock asked for. The window manager applies a frame when it gets to it,
// which under load can be well after the dock's reveal hold has run out; until then the window
// still reports its old frame (the narrow rail it was folded to, say), the pointer that is over
// the new panel seems outside it, and the engine would fold or hide the panel the user just got.
// So the panel is held open until the window is reported at the frame asked for, or a deadline.
//
// Pure function of its arguments.
#pragma once

#include <cstdint>
#include <optional>

#include "panel/geometry/rect_math.hpp"

namespace velmora::panel {

// How long the engine waits at most for the window manager to apply a dock's frame.
inline constexpr std::uint64_t kDockFrameWaitMs = 2000;

struct DockFrameWait {
  Rect frame;                 // as the dock set it
  std::uint64_t until_ms = 0; // monotonic deadline
};

// True while `reported` is not (within a point's rounding) the frame waited for and the deadline
// has not passed.
bool awaiting_dock_frame(const std::optional<DockFrameWait>& wait, const Rect& reported, std::uint64_t now_ms);

}  // namespace velmora::panel
