/*
 * Picks a window's screen by comparing overlap and then centre distance, and separately tells
 * whether the window is practically out of sight.
 */
#include "panel/geometry/window_screen.hpp"

namespace velmora::panel {
namespace {

// Left squared because the distances are only compared with each other, which needs no square
// root.
double centre_distance_squared(const Rect& a, const Rect& b) {
  const double dx = (a.position.x + a.size.width / 2) - (b.position.x + b.size.width / 2);
  const double dy = (a.position.y + a.size.height / 2) - (b.position.y + b.size.height / 2);
  return dx * dx + dy * dy;
}

}  // namespace

std::optional<std::size_t> window_screen_index(std::span<const ScreenInfo> screens, const Rect& window_frame) {
  if (screens.empty()) return std::nullopt;
  std::size_t chosen = 0;
  double chosen_area = overlap_area(window_frame, screens[0].frame);
  double chosen_distance = centre_distance_squared(window_frame, screens[0].frame);
  for (std::size_t i = 1; i < screens.size(); ++i) {
    const double area = overlap_area(window_frame, screens[i].frame);
    const double distance = centre_distance_squared(window_frame, screens[i].frame);
    // A window that touches no screen has zero overlap everywhere, so the nearest centre decides.
    const bool keep = chosen_area > area || (chosen_area == area && chosen_distance < distance);
    if (!keep) {
      chosen = i;
      chosen_area = area;
      chosen_distance = distance;
    }
  }
  return chosen;
}

bool window_off_screen(std::span<const ScreenInfo> screens, const Rect& window_frame) {
  for (const auto& screen : screens) {
    // Overlaps are not added up: 60 square points on each of two screens still count as off
    // screen.
    if (overlap_area(window_frame, screen.frame) > 100) return false;
  }
  return true;
}

}  // namespace velmora::panel
