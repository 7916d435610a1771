// The calendar window's stored position and size (calendar-bounds.json, and settings backups).
// Unlike the snapshot's records every key is required: an object with `x`, `y` (32-bit signed),
// `width`, `height` (32-bit unsigned), other keys skipped, or an array of exactly these four values.
// A missing key fails with "missing field `<key>`"; read from file text, a key given twice fails
// with "duplicate field `<key>`".
//
// Pure functions; any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

std::expected<CalendarBounds, std::string> deserialize_calendar_bounds(const Json& value);
std::expected<CalendarBounds, std::string> deserialize_calendar_bounds_text(std::string_view text);

// {"x":..,"y":..,"width":..,"height":..} as compact text.
std::string serialize_calendar_bounds(const CalendarBounds& bounds);

}  // namespace velmora::storage::snapshot
