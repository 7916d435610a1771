/*
 * Keeps the calendar's pinned flag, bottom flag and frame as small JSON files in one folder. Reads
 * go from file text through the parser to a type check, and fall back to false or no value, so a
 * damaged file does not stop the calendar. Writes go through one method and the free function that
 * prepares the folder and replaces the file. Reads and writes by the class take the same mutex, so
 * within one object they do not overlap.
 */
#include "secondary_windows/calendar_preferences.hpp"

#include <fstream>
#include <sstream>

#include "lib/atomic_file.hpp"
#include "lib/private_folder.hpp"
#include "lib/uuid.hpp"

namespace velmora::secondary_windows {
namespace {

// Marks an absent file among read errors and is compared as text, so no other error of read_text
// may use this word.
constexpr char kMissing[] = "missing";

// A file's JSON value, or nullopt (with `reason`) when it cannot be read or parsed.
std::optional<nlohmann::json> parse(const std::expected<std::string, std::string>& text, std::string& reason) {
  if (!text) {
    reason = text.error();
    return std::nullopt;
  }
  // The last argument turns exceptions off: bad JSON, including an empty file, gives a discarded
  // value that is tested next.
  auto value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded()) {
    reason = "不是有效的 JSON";
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& folder, std::string_view name,
                                                       std::string_view content) {
  const auto failed = [](std::string reason) { return std::unexpected(kCalendarSaveFailedText + std::move(reason)); };
  if (auto made = lib::create_private_folders(folder); !made) return failed(made.error());
  // A fresh id gives the temporary file its own name, so two writers do not share one. The
  // "calendar-fixed-" prefix is used whichever file is being written.
  auto id = lib::new_uuid_v4();
  if (!id) return failed(id.error());
  if (auto written = lib::write_text_atomically(folder / name, content, "calendar-fixed-" + *id + ".tmp"); !written) {
    return failed(written.error());
  }
  return {};
}

CalendarPreferences::CalendarPreferences(std::filesystem::path folder, UnreadablePreference on_unreadable)
    : folder_(std::move(folder)), on_unreadable_(std::move(on_unreadable)) {}

std::expected<std::string, std::string> CalendarPreferences::read_text(std::string_view name) const {
  const std::filesystem::path path = folder_ / name;
  std::error_code ec;
  // Only a definite "not there" counts as missing. If the check itself fails, `ec` is set and the
  // open below decides, so an unreachable file is reported instead of passing for a first run.
  if (!std::filesystem::exists(path, ec) && !ec) return std::unexpected(std::string(kMissing));
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::string("无法打开文件"));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::unexpected(std::string("读取失败"));
  return text.str();
}

bool CalendarPreferences::read_fixed() const {
  std::lock_guard lock(mutex_);
  auto text = read_text(kCalendarFixedFile);
  if (!text && text.error() == kMissing) return false;
  std::string reason;
  auto value = parse(text, reason);
  // A stored null means "not set" here and is not reported, unlike in read_bottom, where null
  // counts as a wrong type.
  if (value && value->is_null()) return false;
  if (value && value->is_boolean()) return value->get<bool>();
  if (value) reason = "不是布尔值";
  // The callback is optional and runs with the mutex held, so one that reads or writes through
  // this same object would try to take the lock again.
  if (on_unreadable_) on_unreadable_(kCalendarFixedFile, reason);
  return false;
}

bool CalendarPreferences::read_bottom() const {
  std::lock_guard lock(mutex_);
  auto text = read_text(kCalendarBottomFile);
  if (!text && text.error() == kMissing) return false;
  std::string reason;
  auto value = parse(text, reason);
  if (value && value->is_boolean()) return value->get<bool>();
  if (value) reason = "不是布尔值";
  if (on_unreadable_) on_unreadable_(kCalendarBottomFile, reason);
  return false;
}

std::optional<CalendarBounds> CalendarPreferences::read_bounds() const {
  std::lock_guard lock(mutex_);
  std::string reason;
  // Missing, unreadable, malformed and out-of-range bounds all end as nullopt, and `reason` is
  // dropped without calling the callback. The caller cannot tell these cases apart.
  auto value = parse(read_text(kCalendarBoundsFile), reason);
  if (!value) return std::nullopt;
  auto bounds = read_calendar_bounds(*value);
  if (!bounds || !valid_calendar_bounds(*bounds)) return std::nullopt;
  return bounds;
}

// Takes the mutex itself, so the public writers call it without locking and a method already
// holding the lock must not use it.
std::expected<void, std::string> CalendarPreferences::write(std::string_view name, std::string_view content) const {
  std::lock_guard lock(mutex_);
  return write_file_atomically(folder_, name, content);
}

std::expected<void, std::string> CalendarPreferences::write_fixed(bool pinned) const {
  return write(kCalendarFixedFile, pinned ? "true" : "false");
}

std::expected<void, std::string> CalendarPreferences::write_bottom_off() const {
  return write(kCalendarBottomFile, "false");
}

std::expected<void, std::string> CalendarPreferences::write_bounds(const CalendarBounds& bounds) const {
  return write(kCalendarBoundsFile, calendar_bounds_json(bounds).dump());
}

}  // namespace velmora::secondary_windows
