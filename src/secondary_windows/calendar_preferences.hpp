// The calendar's preference files in the application data folder: "calendar-fixed.json" (pinned
// to the desktop), "calendar-bottom.json" (the retired desktop-bottom mode, only ever rewritten
// as false) and "calendar-bounds.json" (the remembered frame). Each is read and written under the
// one calendar preference lock, and written atomically (mode 0600, folder 0700).
//
// An unreadable file never blocks the calendar: it is logged, read as false (or as no frame) and
// overwritten by the next write.
//
// Thread-safe.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "secondary_windows/calendar_geometry.hpp"

namespace velmora::secondary_windows {

inline constexpr char kCalendarFixedFile[] = "calendar-fixed.json";
inline constexpr char kCalendarBottomFile[] = "calendar-bottom.json";
inline constexpr char kCalendarBoundsFile[] = "calendar-bounds.json";
inline constexpr char kCalendarSaveFailedText[] = "日历固定偏好保存失败：";

// Hears a preference file that could not be read: the file's name and the reason.
using UnreadablePreference = std::function<void(std::string_view file, std::string reason)>;

class CalendarPreferences {
 public:
  CalendarPreferences(std::filesystem::path folder, UnreadablePreference on_unreadable);

  // A missing file, JSON null or an unreadable file: false.
  bool read_fixed() const;
  // A missing or unreadable file: false.
  bool read_bottom() const;
  // The remembered frame when the file holds a valid one.
  std::optional<CalendarBounds> read_bounds() const;

  std::expected<void, std::string> write_fixed(bool pinned) const;
  std::expected<void, std::string> write_bottom_off() const;
  std::expected<void, std::string> write_bounds(const CalendarBounds& bounds) const;

 private:
  std::expected<std::string, std::string> read_text(std::string_view name) const;
  std::expected<void, std::string> write(std::string_view name, std::string_view content) const;

  std::filesystem::path folder_;
  UnreadablePreference on_unreadable_;
  mutable std::mutex mutex_;
};

// The atomic write of the calendar's files: the folder made when missing, a temporary sibling
// "calendar-fixed-<uuid>.tmp" renamed over `name`. Failures: kCalendarSaveFailedText + the reason.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& folder, std::string_view name,
                                                       std::string_view content);

}  // namespace velmora::secondary_windows
