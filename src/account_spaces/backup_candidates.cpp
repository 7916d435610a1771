/*
 * Lists the database copies in a backup folder and sorts them for the repair to try in turn. Each
 * entry gets a time from its name or, failing that, from the file system, and the sort then works
 * on time and kind of copy alone. No copy is opened here, so being listed says nothing about its
 * content.
 */
#include "account_spaces/backup_candidates.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string_view>
#include <system_error>

#include "account_spaces/space_files.hpp"

namespace velmora::account_spaces {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr std::string_view kAutoPrefix = "velmora-auto-";
constexpr std::string_view kManualPrefix = "velmora-";

bool digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Expects text already checked by `digits`; the callers pass at most four characters, so the value
// cannot overflow.
int number(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// "%Y%m%d-%H%M%S-%3f" as local time; nothing when the text is not exactly that.
std::optional<BackupTime> parse_stamp(std::string_view text) {
  // The length is 8 + 1 + 6 + 1 + 3 = 19, as in "20240131-093005-120", with the dashes at
  // positions 8 and 15.
  if (text.size() != 19 || text[8] != '-' || text[15] != '-') return std::nullopt;
  if (!digits(text.substr(0, 8)) || !digits(text.substr(9, 6)) || !digits(text.substr(16, 3))) return std::nullopt;
  std::tm parts{};
  // `tm` counts years from 1900 and months from 0, so "202401" gives 124 and 0.
  parts.tm_year = number(text.substr(0, 4)) - 1900;
  parts.tm_mon = number(text.substr(4, 2)) - 1;
  parts.tm_mday = number(text.substr(6, 2));
  parts.tm_hour = number(text.substr(9, 2));
  parts.tm_min = number(text.substr(11, 2));
  parts.tm_sec = number(text.substr(13, 2));
  // A negative value lets `mktime` work out whether daylight saving time applies on that date.
  parts.tm_isdst = -1;
  // `mktime` carries out-of-range fields over instead of failing, so month 13 would become January
  // of the next year; such text is refused first.
  if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
      parts.tm_sec > 60) {
    return std::nullopt;
  }
  const std::time_t seconds_since_epoch = std::mktime(&parts);
  if (seconds_since_epoch == static_cast<std::time_t>(-1)) return std::nullopt;
  return system_clock::from_time_t(seconds_since_epoch) + milliseconds(number(text.substr(16, 3)));
}

bool is_automatic(const fs::path& path) { return path.filename().string().starts_with(kAutoPrefix); }

}  // namespace

std::optional<BackupTime> database_backup_time(const std::string& file_name, std::optional<BackupTime> modified) {
  const std::string stem = fs::path(file_name).stem().string();
  std::string_view rest = stem;
  // The longer prefix must be tested first. An automatic name also starts with "velmora-", and
  // cutting only that would leave "auto-" in front of the stamp, which then would not parse.
  if (rest.starts_with(kAutoPrefix)) {
    rest.remove_prefix(kAutoPrefix.size());
  } else if (rest.starts_with(kManualPrefix)) {
    rest.remove_prefix(kManualPrefix.size());
  } else {
    return modified;
  }
  if (auto stamped = parse_stamp(rest)) return stamped;
  return modified;
}

void order_backup_candidates(std::vector<BackupCandidate>& candidates) {
  std::ranges::stable_sort(candidates, [](const BackupCandidate& a, const BackupCandidate& b) {
    // Once this test is passed, both have a time or neither has, so the next line may read
    // `b.time` after checking only `a.time`.
    if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
    if (a.time && *a.time != *b.time) return *a.time > *b.time;
    return !is_automatic(a.path) && is_automatic(b.path);
  });
}

storage::StorageResult<std::vector<BackupCandidate>> list_backup_candidates(const fs::path& folder) {
  const auto backups = folder / kBackupsFolderName;
  std::vector<BackupCandidate> candidates;
  std::error_code ec;
  if (!fs::is_directory(backups, ec)) return candidates;
  fs::directory_iterator entries(backups, ec);
  for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
    const auto path = entries->path();
    // The comparison is exact, which also leaves out sidecars: "x.db-wal" has the extension
    // ".db-wal".
    if (path.extension() != ".db") continue;
    std::optional<BackupTime> modified;
    // A separate error code keeps one unreadable file time from ending the walk; the name may
    // still supply a time.
    std::error_code time_error;
    const auto written = fs::last_write_time(path, time_error);
    if (!time_error) modified = time_point_cast<system_clock::duration>(fs::file_time_type::clock::to_sys(written));
    candidates.push_back({path, database_backup_time(path.filename().string(), modified)});
  }
  // An error during the walk fails the whole listing instead of returning part of it.
  if (ec) return std::unexpected(storage::StorageError::io(ec.message()));
  order_backup_candidates(candidates);
  return candidates;
}

}  // namespace velmora::account_spaces
