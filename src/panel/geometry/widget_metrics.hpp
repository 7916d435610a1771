// `WidgetMetrics`: where a window is, on which work area, and what the pointer does there, as the
// page reads it back after every docking command.
//
// Pure values and functions; any thread.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "panel/geometry/interactive_region.hpp"
#include "panel/geometry/window_screen.hpp"

namespace velmora::panel {

struct WidgetMetrics {
  double left = 0, top = 0;
  std::int32_t physical_left = 0, physical_top = 0;
  double width = 0, height = 0;
  Rect work;
  double scale_factor = 1;
  bool cursor_inside = false;
  bool left_button_down = false;
  bool any_button_down = false;
  bool near_right_edge = false;
  bool near_left_edge = false;
};

// A logical coordinate in physical pixels: rounded half away from zero, saturated to the 32-bit
// range; NaN gives 0.
std::int32_t physical_coordinate(double points, double scale);

// `buttons` is the pressed-buttons bit set (bit 0: left).
WidgetMetrics compute_widget_metrics(const Rect& window, const ScreenInfo& screen, Point pointer,
                                     std::uint32_t buttons, const std::optional<InteractiveRegion>& region);

// The page's record, keys in their fixed order.
nlohmann::ordered_json widget_metrics_json(const WidgetMetrics& metrics);

}  // namespace velmora::panel
