// The calendar window's frames, as pure rules over displays: its remembered bounds, the default
// frame of a first opening, and the fitting of a frame onto the display it overlaps most.
// Everything here is in physical pixels (a display's logical work area times its scale).
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/geometry.hpp"

namespace velmora::secondary_windows {

inline constexpr char kDisplaysNotReadyText[] = "显示器尚未就绪，请稍后重试";

// The calendar's outer frame, as stored in "calendar-bounds.json".
struct CalendarBounds {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const CalendarBounds&) const = default;
};

// 1 ≤ width ≤ 20,000 and 1 ≤ height ≤ 20,000.
bool valid_calendar_bounds(const CalendarBounds& bounds);
// An object {x, y, width, height} or an array of the four in that order, each an integer of its
// type's range; nullopt otherwise (the size is not checked here).
std::optional<CalendarBounds> read_calendar_bounds(const nlohmann::json& value);
nlohmann::ordered_json calendar_bounds_json(const CalendarBounds& bounds);

// A display as the calendar sees it: its work area in physical pixels and its scale.
struct CalendarDisplay {
  CalendarBounds work_area;
  double scale = 1;
};

// A new calendar centred in the work area: min(1100, width − 32) × min(740, height − 64) points.
CalendarBounds default_calendar_frame(const CalendarDisplay& display);

struct FittedCalendar {
  CalendarBounds frame;
  std::uint32_t min_width = 0;  // the window's minimum, lowered on a small display
  std::uint32_t min_height = 0;
};

// The frame held to the display whose work area it overlaps most (ties: the nearer top-left
// corner, then the later display): 700 × 480 to 2400 × 1600 points, within the work area.
// kDisplaysNotReadyText without displays or for an empty frame.
std::expected<FittedCalendar, std::string> fit_calendar_frame(const std::vector<CalendarDisplay>& displays,
                                                              const CalendarBounds& frame);

}  // namespace velmora::secondary_windows
