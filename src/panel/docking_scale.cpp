/*
 * Bounds the values the page supplies, so that geometry works with a limited scale and rail width.
 */
#include "panel/docking_scale.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::panel {

std::optional<std::int32_t> clamp_ui_scale_percent(double percent) {
  if (!std::isfinite(percent)) return std::nullopt;
  // Clamping first keeps the cast in range; 250 gives 200 and 100.5 gives 101.
  return static_cast<std::int32_t>(std::round(std::clamp(percent, 100.0, 200.0)));
}

std::int32_t clamp_side_rail_width(std::int64_t width) {
  if (width == 0) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(width, kMinSideRailWidth, kMaxSideRailWidth));
}

double collapsed_rail_width(double scale, std::optional<double> side_rail_width) {
  if (side_rail_width && std::isfinite(*side_rail_width) && *side_rail_width != 0) {
    // Only the 6 is scaled: scale 1.5 and width 20 give 9 + 48 = 57, while an unset width gives
    // 93.
    return 6 * scale + std::clamp(*side_rail_width, double{kMinSideRailWidth}, double{kMaxSideRailWidth});
  }
  return 62 * scale;
}

}  // namespace velmora::panel
