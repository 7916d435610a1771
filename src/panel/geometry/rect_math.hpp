// Small measures of rectangles in top-left screen coordinates (y grows downwards), shared by the
// panel's rules.
//
// Pure functions; any thread.
#pragma once

#include <algorithm>

#include "platform/geometry.hpp"

namespace velmora::panel {

using platform::Point;
using platform::Rect;
using platform::Size;

inline Rect rect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }
inline double right_of(const Rect& r) { return r.position.x + r.size.width; }
inline double bottom_of(const Rect& r) { return r.position.y + r.size.height; }

// Half-open: the left and top edges are inside, the right and bottom edges are not.
inline bool contains(const Rect& r, Point p) {
  return p.x >= r.position.x && p.x < right_of(r) && p.y >= r.position.y && p.y < bottom_of(r);
}

inline double overlap_area(const Rect& a, const Rect& b) {
  const double width = std::min(right_of(a), right_of(b)) - std::max(a.position.x, b.position.x);
  const double height = std::min(bottom_of(a), bottom_of(b)) - std::max(a.position.y, b.position.y);
  return std::max(0.0, width) * std::max(0.0, height);
}

// `value` held within low..high; when the range is empty the low end wins, as a window kept on its
// screen's near edge is the better failure than one pushed past it.
inline double clamp_low_first(double value, double low, double high) { return std::max(low, std::min(value, high)); }

}  // namespace velmora::panel
