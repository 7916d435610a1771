/*
 * Gathers a window's position, work area and pointer state into one record and writes that record
 * as JSON. compute_widget_metrics derives the physical position through physical_coordinate, and
 * widget_metrics_json then copies the finished values without recalculating them.
 */
#include "panel/geometry/widget_metrics.hpp"

#include <cmath>
#include <limits>

namespace velmora::panel {

std::int32_t physical_coordinate(double points, double scale) {
  const double value = std::round(points * scale);
  // NaN compares false with both limits and would reach the cast, whose result is undefined for
  // it, so it is handled first.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  // Converting a double outside the integer's range is undefined, so saturation comes before the
  // cast. Infinities end here too, and 1e10 gives 2147483647.
  if (value <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

WidgetMetrics compute_widget_metrics(const Rect& window, const ScreenInfo& screen, Point pointer,
                                     std::uint32_t buttons, const std::optional<InteractiveRegion>& region) {
  WidgetMetrics m;
  m.left = window.position.x;
  m.top = window.position.y;
  // A scale below 1 counts as 1. At 1.5, a left of 10.5 becomes 15.75 and rounds to 16 physical
  // pixels.
  m.scale_factor = std::max(screen.scale, 1.0);
  m.physical_left = physical_coordinate(m.left, m.scale_factor);
  m.physical_top = physical_coordinate(m.top, m.scale_factor);
  m.width = window.size.width;
  m.height = window.size.height;
  m.work = screen.visible_frame;
  // The strip above a panel that does not start at the screen's top counts as inside, so a pointer
  // on its way from the top edge does not fold it.
  const bool above_window = pointer.x >= window.position.x && pointer.x < right_of(window) &&
                            pointer.y >= screen.frame.position.y && pointer.y < window.position.y;
  m.cursor_inside = point_in_interactive_region(region, window, pointer) || above_window;
  m.left_button_down = (buttons & 1u) != 0;
  m.any_button_down = buttons != 0;
  // Measured against the visible frame, on either side of its edge. A window about as wide as the
  // work area can be near both edges at once.
  m.near_right_edge = std::abs(right_of(window) - right_of(m.work)) <= 4;
  m.near_left_edge = std::abs(window.position.x - m.work.position.x) <= 4;
  return m;
}

nlohmann::ordered_json widget_metrics_json(const WidgetMetrics& m) {
  // ordered_json keeps insertion order, so the order of these assignments is the order of the keys
  // in the output.
  nlohmann::ordered_json json;
  json["left"] = m.left;
  json["top"] = m.top;
  json["physicalLeft"] = m.physical_left;
  json["physicalTop"] = m.physical_top;
  json["clientLeftGap"] = 0;
  json["clientRightGap"] = 0;
  json["width"] = m.width;
  json["height"] = m.height;
  json["workLeft"] = m.work.position.x;
  json["workTop"] = m.work.position.y;
  json["workWidth"] = m.work.size.width;
  json["workHeight"] = m.work.size.height;
  json["scaleFactor"] = m.scale_factor;
  json["cursorInside"] = m.cursor_inside;
  json["leftButtonDown"] = m.left_button_down;
  json["anyButtonDown"] = m.any_button_down;
  json["nearRightEdge"] = m.near_right_edge;
  json["nearLeftEdge"] = m.near_left_edge;
  return json;
}

}  // namespace velmora::panel
