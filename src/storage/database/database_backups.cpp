#include "storage/database/database_backups.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>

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
  if (auto made = lib::create_private_folders(folder); !made) return std::unexpected(StorageError::io(made.error()));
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
      const auto now = system_clock::now();
      const bool in_future = newest->modified_at > now;
      const auto elapsed = duration_cast<seconds>(now - newest->modified_at).count();
      if (!in_future && elapsed < kAutoBackupIntervalSeconds) return {};
    }
  }
  if (auto copied = copy_database_to_backups(store, true); !copied) return std::unexpected(std::move(copied.error()));

  auto listed = list_database_backups(store.data_directory);
  if (!listed) return std::unexpected(std::move(listed.error()));
  std::size_t kept = 0;
  for (const DatabaseBackup& backup : *listed) {
    if (!backup.automatic) continue;
    if (++kept <= kAutoBackupsKept) continue;
    std::error_code ec;
    std::filesystem::remove(store.data_directory / "backups" / backup.name, ec);  // retried after the next copy
  }
  return {};
}

}  // namespace velmora::storage
