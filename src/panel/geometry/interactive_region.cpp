/*
 * Converts the page's description of its live areas into window points, and tests screen points
 * against the result. Building first checks that the rail fits the viewport, then scales each part
 * by the ratio of window to viewport. The hit test shifts the point to the window's origin and
 * tries the overlay, the rail, then the panel side. Both halves rely on the same top-left origin.
 */
#include "panel/geometry/interactive_region.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::panel {
namespace {

// A point within a rectangle, edges included on every side: the page rounds its boxes.
bool within(const Rect& r, double x, double y) {
  return x >= r.position.x && x <= right_of(r) && y >= r.position.y && y <= bottom_of(r);
}

bool shape_contains(const RailShape& shape, double x, double y) {
  const Rect& r = shape.rect;
  if (!within(r, x, y)) return false;
  // Radii are capped at half the shorter side, so corner areas cannot overlap: a 100 by 40 tab
  // with radius 30 uses 20.
  const double half = std::min(r.size.width, r.size.height) / 2;
  for (int corner = 0; corner < 4; ++corner) {
    const double radius = std::min(shape.radii[corner], half);
    if (!(radius > 0)) continue;
    const bool left = corner == 0 || corner == 3;
    const bool top = corner == 0 || corner == 1;
    const double cx = left ? r.position.x + radius : right_of(r) - radius;
    const double cy = top ? r.position.y + radius : bottom_of(r) - radius;
    const bool beyond_x = left ? x < cx : x > cx;
    const bool beyond_y = top ? y < cy : y > cy;
    // Only a point past the arc's centre on both axes can be cut off by the corner. With radius 20
    // at the origin, (2, 2) is about 25.5 from (20, 20), beyond 20.5, so it is outside.
    if (beyond_x && beyond_y) return std::hypot(x - cx, y - cy) <= radius + 0.5;
  }
  return true;
}

bool all_finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

bool point_in_interactive_region(const std::optional<InteractiveRegion>& region, const Rect& frame, Point point) {
  if (!contains(frame, point)) return false;
  if (!region) return true;
  const double x = point.x - frame.position.x;
  const double y = point.y - frame.position.y;
  if (region->floating_bounds && within(*region->floating_bounds, x, y)) return true;
  // Tab shapes replace the rail rectangle, so clicks in the gaps between tabs fall through.
  if (!region->rail_shapes.empty()) {
    for (const auto& shape : region->rail_shapes) {
      if (shape_contains(shape, x, y)) return true;
    }
  } else if (within(region->rail_rect, x, y)) {
    return true;
  }
  if (!region->panel_visible) return false;
  const Rect& rail = region->rail_rect;
  // The panel is whatever lies past the rail: below a horizontal one, else on the side away from
  // the edge it sits at. Space above a horizontal rail stays outside.
  if (region->rail_horizontal) return y >= bottom_of(rail);
  return region->rail_on_right ? x < rail.position.x : x >= right_of(rail);
}

// Leaves panel_visible at its default of false, which is what makes everything below the strip
// fall through.
InteractiveRegion collapsed_top_rail_region(double window_width, double scale) {
  InteractiveRegion region;
  region.rail_rect = rect(0, 0, window_width, 32 * scale);
  region.rail_horizontal = true;
  return region;
}

std::expected<std::optional<InteractiveRegion>, std::string> build_interactive_region(const RegionRequest& q,
                                                                                      Size window) {
  const double viewport_width = q.viewport_width.value_or(window.width);
  const double viewport_height = q.viewport_height.value_or(window.height);
  const double rail_left =
      q.rail_left.value_or(q.rail_on_right ? viewport_width - q.rail_width : 0.0);
  // Small overhangs from page rounding pass: in a 400 wide viewport a rail at 340.4 of width 60
  // ends at 400.4, within the 0.5 allowed.
  const bool fits = all_finite({viewport_width, viewport_height, rail_left, q.rail_top, q.rail_height, q.rail_width}) &&
                    viewport_width > 0 && viewport_height > 0 && rail_left >= -0.5 && q.rail_width > 0 &&
                    q.rail_height > 0 && q.rail_top >= 0 && rail_left + q.rail_width <= viewport_width + 0.5 &&
                    q.rail_top + q.rail_height <= viewport_height + 2;
  if (!fits) return std::nullopt;

  // The page's units may differ from window points: a 600 wide window over a 400 wide viewport
  // gives 1.5, so a rail at 340 of width 60 lands at 510 with width 90.
  const double sx = window.width / viewport_width;
  const double sy = window.height / viewport_height;
  InteractiveRegion region;
  // An overlay takes precedence; tab shapes sent with it are neither checked nor stored.
  if (q.floating_bounds) {
    const auto& b = *q.floating_bounds;
    // The length test must come first, as the later ones index four elements.
    if (b.size() != 4 || !all_finite({b[0], b[1], b[2], b[3]}) || !(b[2] > 0) || !(b[3] > 0)) {
      return std::unexpected("无效的便签浮层尺寸");
    }
    region.floating_bounds = rect(std::max(b[0], 0.0) * sx, std::max(b[1], 0.0) * sy,
                                  std::min(b[2], viewport_width) * sx, std::min(b[3], viewport_height) * sy);
  } else if (!q.panel_visible && q.rail_shapes && !q.rail_shapes->empty()) {
    if (q.rail_shapes->size() > kMaxRailShapes) return std::unexpected("页签绘制范围无效");
    // One factor for both axes keeps corners circular; the smaller is used, so scales 2 and 1.5
    // turn radius 8 into 12.
    const double radius_scale = std::min(sx, sy);
    for (const auto& s : *q.rail_shapes) {
      const bool valid = s.size() == 8 && all_finite({s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]}) &&
                         s[2] > 0 && s[3] > 0 && s[4] >= 0 && s[5] >= 0 && s[6] >= 0 && s[7] >= 0;
      // One bad tab rejects the whole list, and the partly filled region is dropped with it.
      if (!valid) return std::unexpected("页签绘制范围无效");
      region.rail_shapes.push_back(RailShape{rect(s[0] * sx, s[1] * sy, s[2] * sx, s[3] * sy),
                                             {s[4] * radius_scale, s[5] * radius_scale, s[6] * radius_scale,
                                              s[7] * radius_scale}});
    }
  }
  region.rail_rect = rect(rail_left * sx, q.rail_top * sy, q.rail_width * sx, q.rail_height * sy);
  region.panel_visible = q.panel_visible;
  region.rail_on_right = q.rail_on_right;
  region.rail_horizontal = q.rail_horizontal.value_or(false);
  return region;
}

}  // namespace velmora::panel
