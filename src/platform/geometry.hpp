// Points, sizes and rectangles of the window shell, in logical points of the desktop's coordinate
// space. Pure values.
#pragma once

#include <algorithm>
#include <optional>

namespace velmora::platform {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point position;
  Size size;
  bool operator==(const Rect&) const = default;
};

// A requested window size held within the window's optional minimum and maximum sizes.
inline Size clamp_size(Size size, const std::optional<Size>& min_size, const std::optional<Size>& max_size) {
  if (min_size) {
    size.width = std::max(size.width, min_size->width);
    size.height = std::max(size.height, min_size->height);
  }
  if (max_size) {
    size.width = std::min(size.width, max_size->width);
    size.height = std::min(size.height, max_size->height);
  }
  return size;
}

}  // namespace velmora::platform
