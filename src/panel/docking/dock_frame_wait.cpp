#include "panel/docking/dock_frame_wait.hpp"

#include <cmath>

namespace velmora::panel {
namespace {

// The shell rounds a frame to whole pixels; at a scale above 1 that is a fraction of a point.
constexpr double kTolerance = 1;

bool near(double a, double b) { return std::abs(a - b) <= kTolerance; }

}  // namespace

bool awaiting_dock_frame(const std::optional<DockFrameWait>& wait, const Rect& reported, std::uint64_t now_ms) {
  if (!wait || now_ms >= wait->until_ms) return false;
  const Rect& asked = wait->frame;
  return !(near(asked.position.x, reported.position.x) && near(asked.position.y, reported.position.y) &&
           near(asked.size.width, reported.size.width) && near(asked.size.height, reported.size.height));
}

}  // namespace velmora::panel
