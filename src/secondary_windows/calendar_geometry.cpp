/*
 * Computes where the calendar window goes and converts its stored frame from and to JSON. A stored
 * frame is parsed with range checks on its integers, while its size is judged by a separate
 * function that callers must also use. Fitting picks a display, limits the size, then moves the
 * corner, in that order, because the room left for the corner depends on the final size. Sums are
 * done in 64 bits, since a 32-bit position plus an extent could overflow. Limits given in points
 * become pixels through a display's scale.
 */
#include "secondary_windows/calendar_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::secondary_windows {
namespace {

constexpr std::uint32_t kMaxStoredExtent = 20000;

// The unsigned branch comes first because the library also calls unsigned numbers integers, and
// one above the signed 64-bit range would not survive the second branch. A number stored as
// floating point, such as 10.0, matches neither and is refused.
template <class T>
std::optional<T> integer_of(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
      return std::nullopt;
    }
    return static_cast<T>(v);
  }
  return std::nullopt;
}

std::int64_t truncated(double points, double scale) { return static_cast<std::int64_t>(std::trunc(points * scale)); }

std::int64_t overlap(const CalendarBounds& a, const CalendarBounds& b) {
  const std::int64_t width = std::min<std::int64_t>(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width) -
                             std::max<std::int64_t>(a.x, b.x);
  const std::int64_t height = std::min<std::int64_t>(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height) -
                              std::max<std::int64_t>(a.y, b.y);
  // Both sides are raised to zero before multiplying; otherwise two rectangles apart in both
  // directions would have two negative sides and a positive area.
  return std::max<std::int64_t>(width, 0) * std::max<std::int64_t>(height, 0);
}

// The distance stays squared, as it serves only to compare which corner is nearer.
std::int64_t corner_distance(const CalendarBounds& a, const CalendarBounds& b) {
  const std::int64_t dx = std::int64_t(a.x) - b.x;
  const std::int64_t dy = std::int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

// The right and bottom edges are outside, so with displays side by side at 0 and 1920, both 1920
// wide, x = 1920 belongs to the second alone.
bool contains(const CalendarBounds& area, std::int64_t x, std::int64_t y) {
  return x >= area.x && y >= area.y && x < std::int64_t(area.x) + area.width && y < std::int64_t(area.y) + area.height;
}

}  // namespace

bool valid_calendar_bounds(const CalendarBounds& bounds) {
  return bounds.width >= 1 && bounds.width <= kMaxStoredExtent && bounds.height >= 1 &&
         bounds.height <= kMaxStoredExtent;
}

std::optional<CalendarBounds> read_calendar_bounds(const nlohmann::json& value) {
  const nlohmann::json *x = nullptr, *y = nullptr, *width = nullptr, *height = nullptr;
  if (value.is_object()) {
    // The four keys must be present; others in the object are ignored. The pointers refer into
    // `value` and are used before it can go away.
    for (auto [key, slot] : {std::pair{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}}) {
      auto it = value.find(key);
      if (it == value.end()) return std::nullopt;
      *slot = &*it;
    }
  } else if (value.is_array() && value.size() == 4) {
    x = &value[0];
    y = &value[1];
    width = &value[2];
    height = &value[3];
  } else {
    return std::nullopt;
  }
  auto bx = integer_of<std::int32_t>(*x);
  auto by = integer_of<std::int32_t>(*y);
  auto bw = integer_of<std::uint32_t>(*width);
  auto bh = integer_of<std::uint32_t>(*height);
  if (!bx || !by || !bw || !bh) return std::nullopt;
  return CalendarBounds{*bx, *by, *bw, *bh};
}

nlohmann::ordered_json calendar_bounds_json(const CalendarBounds& bounds) {
  return {{"x", bounds.x}, {"y", bounds.y}, {"width", bounds.width}, {"height", bounds.height}};
}

// For a 2880 × 1800 work area at scale 2, the width is min(2880 - 64, 2200) = 2200 and the height
// min(1800 - 128, 1480) = 1480. Half of what is left, 340 and 160, is added to the area's corner.
// On a tiny area the inner maximum stops the size at 0 instead of letting it go negative.
CalendarBounds default_calendar_frame(const CalendarDisplay& display) {
  const CalendarBounds& w = display.work_area;
  const std::int64_t width =
      std::min(std::max<std::int64_t>(std::int64_t(w.width) - truncated(32, display.scale), 0), truncated(1100, display.scale));
  const std::int64_t height =
      std::min(std::max<std::int64_t>(std::int64_t(w.height) - truncated(64, display.scale), 0), truncated(740, display.scale));
  return CalendarBounds{static_cast<std::int32_t>(w.x + std::max<std::int64_t>(w.width - width, 0) / 2),
                        static_cast<std::int32_t>(w.y + std::max<std::int64_t>(w.height - height, 0) / 2),
                        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::expected<FittedCalendar, std::string> fit_calendar_frame(const std::vector<CalendarDisplay>& displays,
                                                              const CalendarBounds& frame) {
  if (displays.empty() || frame.width == 0 || frame.height == 0) return std::unexpected(kDisplaysNotReadyText);
  const CalendarDisplay* best = &displays.front();
  for (const CalendarDisplay& display : displays) {
    const std::int64_t a = overlap(display.work_area, frame), b = overlap(best->work_area, frame);
    // The "<=" lets a later display win a full tie. A frame that touches no display has overlap 0
    // everywhere, so the nearest top-left corner decides.
    if (a > b || (a == b && corner_distance(display.work_area, frame) <= corner_distance(best->work_area, frame))) {
      best = &display;
    }
  }
  const double u = best->scale;
  const CalendarBounds& r = best->work_area;
  // The work area has the last word over the 700-point minimum: at scale 1, a frame 500 wide is
  // raised to 700, then cut to 600 on an area 600 wide.
  const std::int64_t w =
      std::min<std::int64_t>(std::clamp<std::int64_t>(frame.width, truncated(700, u), truncated(2400, u)), r.width);
  const std::int64_t h =
      std::min<std::int64_t>(std::clamp<std::int64_t>(frame.height, truncated(480, u), truncated(1600, u)), r.height);
  // `w` is at most the area's width, so the upper limit is not below the lower one, as std::clamp
  // requires. In an area from 0 to 1440, a frame 1000 wide at x = 900 moves to 440.
  const std::int64_t x = std::clamp<std::int64_t>(frame.x, r.x, r.x + (r.width - w));
  const std::int64_t y = std::clamp<std::int64_t>(frame.y, r.y, r.y + (r.height - h));

  // The minimum size uses the scale of the first listed display that contains the final corner.
  // This can differ from the chosen display where pixel areas of differing scales overlap. The 1
  // remains if none contains it.
  double n = 1;
  for (const CalendarDisplay& display : displays) {
    if (contains(display.work_area, x, y)) {
      n = display.scale;
      break;
    }
  }
  FittedCalendar fitted;
  fitted.frame = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::uint32_t>(w),
                  static_cast<std::uint32_t>(h)};
  // Held to the fitted size, so the window's minimum does not exceed its own frame: 600 rather
  // than 700 in the case of the 600-wide area.
  fitted.min_width = static_cast<std::uint32_t>(std::min<std::int64_t>(truncated(700, n), w));
  fitted.min_height = static_cast<std::uint32_t>(std::min<std::int64_t>(truncated(480, n), h));
  return fitted;
}

}  // namespace velmora::secondary_windows
