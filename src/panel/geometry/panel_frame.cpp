/*
 * Computes frames for a docked panel, an edge resize and a pointer drag. The three calculations
 * are independent: each works only from its arguments and returns a new Rect, with nothing kept
 * between calls. parse_resize_direction turns a name into the direction that resize_frame takes.
 * Most positions go through clamp_low_first, so a window too large for its bounds keeps its left
 * or top edge on them.
 */
#include "panel/geometry/panel_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "panel/docking_scale.hpp"

namespace velmora::panel {

Rect rail_panel_geometry(const PanelFrameRequest& r) {
  // std::clamp would pass NaN through, so a NaN or infinite scale counts as 1. A finite 3 becomes
  // 2 and 0.5 becomes 1.
  const double s = std::isfinite(r.scale) ? std::clamp(r.scale, 1.0, 2.0) : 1.0;
  const double rail = collapsed_rail_width(s, r.rail_width);
  double target_width = r.size.width;
  // A collapsed TopRail keeps its requested width. The other collapsed modes take the rail width
  // or 56 scaled points, which is 84 at scale 1.5.
  if (!r.expanded && r.mode != DockMode::TopRail) target_width = is_rail_mode(r.mode) ? rail : 56 * s;

  const Rect& a = r.area;
  const double width = std::clamp(target_width, 1.0, std::max(a.size.width, 1.0));
  const double area_height = std::isnan(a.size.height) ? 1.0 : a.size.height;
  // The limit is the larger of the screen's and the area's height, so a panel may be taller than
  // its area: with 900 and 800, a request for 1000 gives 900.
  const double height = std::clamp(r.size.height, 1.0, std::max({r.height_limit, area_height, 1.0}));

  double x = 0;
  switch (r.mode) {
    case DockMode::LeftRail:
    case DockMode::LeftHidden:
      x = a.position.x;
      break;
    case DockMode::TopHidden:
    case DockMode::TopRail:
      x = clamp_low_first(r.origin.x, a.position.x, right_of(a) - width);
      break;
    case DockMode::Rail:
    case DockMode::RightHidden:
      x = right_of(a) - width;
      break;
  }
  double y = 0;
  // A collapsed TopHidden panel is not pinned to the top; it takes the other branch and keeps its
  // current y, held within the area.
  if (r.mode == DockMode::TopRail || (r.mode == DockMode::TopHidden && r.expanded)) {
    y = a.position.y;
  } else {
    y = clamp_low_first(r.origin.y, a.position.y, std::max(bottom_of(a) - height, a.position.y));
  }
  return rect(x, y, width, height);
}

std::optional<ResizeDirection> parse_resize_direction(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, ResizeDirection>, 8> kNames{{
      {"North", ResizeDirection::North},
      {"South", ResizeDirection::South},
      {"East", ResizeDirection::East},
      {"West", ResizeDirection::West},
      {"NorthEast", ResizeDirection::NorthEast},
      {"NorthWest", ResizeDirection::NorthWest},
      {"SouthEast", ResizeDirection::SouthEast},
      {"SouthWest", ResizeDirection::SouthWest},
  }};
  for (const auto& [name, direction] : kNames) {
    if (name == text) return direction;
  }
  return std::nullopt;
}

Rect resize_frame(const Rect& start, const Rect& bounds, double dx, double dy, Size minimum,
                  ResizeDirection direction) {
  const double bx = bounds.position.x, by = bounds.position.y;
  const double bw = bounds.size.width, bh = bounds.size.height;
  // A minimum larger than the bounds gives way to them: 360 in bounds 300 wide becomes 300.
  const double min_w = std::min(minimum.width, bw);
  const double min_h = std::min(minimum.height, bh);
  double w = clamp_low_first(start.size.width, min_w, bw);
  double h = clamp_low_first(start.size.height, min_h, bh);
  // The start frame is brought inside the bounds before the pointer's offset applies, so the
  // offset works on a frame that already fits.
  double x = clamp_low_first(start.position.x, bx, bx + bw - w);
  double y = clamp_low_first(start.position.y, by, by + bh - h);

  using enum ResizeDirection;
  // A diagonal sets one vertical and one horizontal flag, so both of its axes are resized below.
  const bool north = direction == North || direction == NorthEast || direction == NorthWest;
  const bool south = direction == South || direction == SouthEast || direction == SouthWest;
  const bool east = direction == East || direction == NorthEast || direction == SouthEast;
  const bool west = direction == West || direction == NorthWest || direction == SouthWest;
  if (east) w = clamp_low_first(w + dx, min_w, std::max(min_w, bx + bw - x));
  if (west) {
    // The right edge stays fixed and the width follows from x. With x 100, width 400 and minimum
    // 360, dx 200 stops at x 140, leaving 360.
    const double right = x + w;
    x = clamp_low_first(x + dx, bx, right - min_w);
    w = right - x;
  }
  if (south) h = clamp_low_first(h + dy, min_h, std::max(min_h, by + bh - y));
  if (north) {
    const double bottom = y + h;
    y = clamp_low_first(y + dy, by, bottom - min_h);
    h = bottom - y;
  }
  return rect(x, y, w, h);
}

Rect drag_frame(const Rect& start_frame, Point start_pointer, Point pointer, const Rect& screen_frame,
                const Rect& visible, DockMode mode) {
  const double width = std::min(start_frame.size.width, visible.size.width);
  const double height =
      std::min(start_frame.size.height, std::max(screen_frame.size.height, visible.size.height));
  // Keeps the pointer's grip on the window: a frame at 100 grabbed at 130 moves to 150 when the
  // pointer reaches 180.
  double x = pointer.x + (start_frame.position.x - start_pointer.x);
  if (is_left_mode(mode)) {
    x = std::max(x, visible.position.x);
  } else {
    x = std::min(x, right_of(visible) - width);
  }
  // A panel taller than the visible frame would give an empty range; the inner max then holds its
  // top at the frame's top.
  const double y = clamp_low_first(pointer.y + (start_frame.position.y - start_pointer.y), visible.position.y,
                                   std::max(bottom_of(visible) - height, visible.position.y));
  return rect(x, y, width, height);
}

}  // namespace velmora::panel
