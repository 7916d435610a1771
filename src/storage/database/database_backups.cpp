#include "storage/database/database_backups.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "lib/local_time.hpp"
#include "lib/private_folder.hpp"
#include "storage/database/file_copy.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/store_queries.hpp"

namespace velmora::storage {
namespace {

using namespace std::chrono;

std::atomic<std::int64_t> last_stamp_ms{0};

std::int64_t unique_milliseconds() {
  const std::int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::int64_t last = last_stamp_ms.load();
  for (;;) {
    const std::int64_t next = now > last ? now : last + 1;
    if (last_stamp_ms.compare_exchange_weak(last, next)) return next;
  }
}

constexpr std::string_view kAutomaticPrefix = "velmora-auto-";

// The value of the digits text[at, at + count), or -1 when one is not a digit.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The local time an automatic copy's name carries ("velmora-auto-YYYYMMDD-HHMMSS-mmm.db"), or
// nullopt for any other name.
std::optional<system_clock::time_point> automatic_copy_time(std::string_view name) {
  constexpr std::size_t kStampSize = 19;  // YYYYMMDD-HHMMSS-mmm
  if (!name.starts_with(kAutomaticPrefix) || !name.ends_with(".db") ||
      name.size() != kAutomaticPrefix.size() + kStampSize + 3) {
    return std::nullopt;
  }
  const auto stamp = name.substr(kAutomaticPrefix.size(), kStampSize);
  if (stamp[8] != '-' || stamp[15] != '-') return std::nullopt;
  const int year = digits_at(stamp, 0, 4), month = digits_at(stamp, 4, 2), day = digits_at(stamp, 6, 2);
  const int hour = digits_at(stamp, 9, 2), minute = digits_at(stamp, 11, 2), second = digits_at(stamp, 13, 2);
  const int millisecond = digits_at(stamp, 16, 3);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millisecond < 0) return std::nullopt;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // whatever the zone's rule was on that day
  const std::time_t seconds_since_epoch = std::mktime(&local);
  if (seconds_since_epoch == static_cast<std::time_t>(-1)) return std::nullopt;
  return system_clock::from_time_t(seconds_since_epoch) + milliseconds(millisecond);
}

// Deletes the automatic copies past the eight newest by the time in their names (a name without
// one counts as the oldest), never `fresh`, the copy just made: a copy's file time says nothing
// once the clock has been set back, and ordering by it would delete the new copy at once.
void prune_automatic_copies(const std::filesystem::path& folder, const std::vector<DatabaseBackup>& listed,
                            const std::string& fresh) {
  std::vector<std::pair<std::optional<system_clock::time_point>, const DatabaseBackup*>> automatic;
  for (const DatabaseBackup& backup : listed) {
    if (backup.automatic && backup.name != fresh) automatic.emplace_back(automatic_copy_time(backup.name), &backup);
  }
  std::ranges::stable_sort(automatic, [](const auto& a, const auto& b) {
    if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
    return *a.first > *b.first;
  });
  // The fresh copy takes one of the eight places.
  for (std::size_t i = kAutoBackupsKept - 1; i < automatic.size(); ++i) {
    std::error_code ec;
    std::filesystem::remove(folder / automatic[i].second->name, ec);  // retried after the next copy
  }
}

}  // namespace

std::string next_backup_stamp() {
  const std::int64_t ms = unique_milliseconds();
  const system_clock::time_point at{milliseconds(ms)};
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, "-%03d", static_cast<int>(ms % 1000));
  return local_time_stamp(at) + fraction;
}

StorageResult<std::vector<DatabaseBackup>> list_database_backups(const std::filesystem::path& data_directory) {
  const auto folder = data_directory / "backups";
  std::error_code ec;
  std::vector<DatabaseBackup> backups;
  if (!std::filesystem::exists(folder, ec)) {
    if (ec) return std::unexpected(StorageError::io(ec.message()));
    return backups;
  }
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) return std::unexpected(StorageError::io(ec.message()));
  for (; entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    if (ec) return std::unexpected(StorageError::io(ec.message()));
    const auto& path = entries->path();
    if (path.extension() != ".db") continue;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::unexpected(StorageError::io(ec.message()));
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return std::unexpected(StorageError::io(ec.message()));
    DatabaseBackup backup;
    backup.name = path.filename().string();
    backup.modified_at = time_point_cast<system_clock::duration>(std::filesystem::file_time_type::clock::to_sys(written));
    backup.modified = lib::rfc3339_local(backup.modified_at);
    backup.size = size;
    backup.automatic = backup.name.starts_with("velmora-auto-");
    backups.push_back(std::move(backup));
  }
  if (ec) return std::unexpected(StorageError::io(ec.message()));
  // Newest first by the time itself: local-time text would misorder copies made on both sides of a
  // change of the zone's offset.
  std::ranges::stable_sort(backups, std::ranges::greater{}, &DatabaseBackup::modified_at);
  return backups;
}

StorageResult<std::filesystem::path> copy_database_to_backups(AccountStore& store, bool automatic) {
  if (auto done = checkpoint_wal(store); !done) return std::unexpected(std::move(done.error()));
  const auto folder = store.data_directory / "backups";
  if (auto made = lib::make_private_folder(folder); !made) return std::unexpected(StorageError::io(made.error()));
  const auto target = folder / (std::string(automatic ? "velmora-auto-" : "velmora-") + next_backup_stamp() + ".db");
  if (auto copied = copy_file_atomically(store.data_directory / kDatabaseFileName, target); !copied) {
    return std::unexpected(StorageError::io(std::move(copied.error())));
  }
  return target;
}

StorageResult<void> auto_backup_database(AccountStore& store) {
  auto counts = has_user_data(store);
  if (!counts) return std::unexpected(std::move(counts.error()));
  if (!counts->has_user_data) return {};

  if (auto listed = list_database_backups(store.data_directory)) {
    const auto newest = std::ranges::find_if(*listed, &DatabaseBackup::automatic);
    if (newest != listed->end()) {
      // A newest copy dated in the future means the clock was set back since it was made: no copy
      // is due until the clock passes it, rather than one on every save.
      const auto now = system_clock::now();
      if (newest->modified_at > now) return {};
      const auto elapsed = duration_cast<seconds>(now - newest->modified_at).count();
      if (elapsed < kAutoBackupIntervalSeconds) return {};
    }
  }
  auto copied = copy_database_to_backups(store, true);
  if (!copied) return std::unexpected(std::move(copied.error()));

  auto listed = list_database_backups(store.data_directory);
  if (!listed) return std::unexpected(std::move(listed.error()));
  prune_automatic_copies(store.data_directory / "backups", *listed, copied->filename().string());
  return {};
}

}  // namespace velmora::storage
