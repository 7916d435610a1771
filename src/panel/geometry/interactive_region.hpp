// The live parts of the transparent panel window: the rail (optionally as rounded tab shapes), a
// floating note overlay, and whether the panel beside the rail is shown. Outside them clicks reach
// the windows underneath. The page describes them in page coordinates; they are stored in window
// points, origin at the window's top-left.
//
// Pure values and functions; any thread. The process keeps one region behind a lock of its own.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "panel/geometry/rect_math.hpp"

namespace velmora::panel {

inline constexpr std::size_t kMaxRailShapes = 256;

struct RailShape {
  Rect rect;
  // top-left, top-right, bottom-right, bottom-left
  double radii[4] = {0, 0, 0, 0};
};

struct InteractiveRegion {
  std::optional<Rect> floating_bounds;
  Rect rail_rect;
  std::vector<RailShape> rail_shapes;
  bool panel_visible = false;
  bool rail_on_right = false;
  bool rail_horizontal = false;
};

// Both in top-left screen coordinates; without a region every point of the frame is inside.
bool point_in_interactive_region(const std::optional<InteractiveRegion>& region, const Rect& window_frame,
                                 Point point);

// The region of a top rail folded to its strip: the strip of 32 × scale along the window's top is
// the rail, the rest lets clicks through.
InteractiveRegion collapsed_top_rail_region(double window_width, double scale);

// The page's description, in page coordinates.
struct RegionRequest {
  double rail_top = 0;
  double rail_height = 0;
  double rail_width = 0;
  bool panel_visible = false;
  bool rail_on_right = false;
  std::optional<double> rail_left;
  std::optional<double> viewport_width;
  std::optional<double> viewport_height;
  std::optional<bool> rail_horizontal;
  std::optional<std::vector<double>> floating_bounds;
  std::optional<std::vector<std::vector<double>>> rail_shapes;
};

// The region in window points for a window of `window_size`. nullopt: the rail does not fit the
// viewport (or the viewport is empty), so the caller clears the region and answers false. An error
// is the text of a malformed overlay or tab list; the caller keeps the previous region.
std::expected<std::optional<InteractiveRegion>, std::string> build_interactive_region(const RegionRequest& request,
                                                                                      Size window_size);

}  // namespace velmora::panel
