// Reading the diagnostics log back: the newest records of the current file `logs/velmora.log` of a
// data home (rotated files are not read). The file is read under the same lock the writers take,
// so a line is never seen half-written. A missing or unreadable file, or lines that are not log
// records, give fewer records, never a failure.
//
// Thread-safe; blocks writers of the log only while the file is read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::diagnostics {

// One line of the log as read back.
struct LogEntry {
  std::string at;
  std::string event;
  nlohmann::json context;  // always an object

  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

// {"at","event","context"}.
nlohmann::json log_entry_json(const LogEntry& entry);

// A line as a record: a JSON object whose `at` and `event` are texts and whose `context` is an
// object (other members are ignored); nullopt otherwise.
std::optional<LogEntry> parse_log_entry(std::string_view line);

// The last `limit` lines of the log text, each without its line feed and a trailing carriage
// return, oldest first; a final line feed does not start another line.
std::vector<std::string_view> last_log_lines(std::string_view text, std::size_t limit);

// The records among the last `limit` lines of <data_home>/logs/velmora.log, oldest first.
std::vector<LogEntry> collect_recent_logs(const std::filesystem::path& data_home, std::size_t limit);

}  // namespace velmora::diagnostics
