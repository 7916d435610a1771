// Copies of an account database in the `backups` folder of its data directory: plain copies
// ("velmora-<stamp>.db") on request, and rolling automatic copies ("velmora-auto-<stamp>.db"),
// at most one per six hours of use and only the eight newest (by the stamp in the name) kept.
// Stamps are the local time as "%Y%m%d-%H%M%S-%3f", unique within the process. Each copy is taken right after a full checkpoint
// of the write-ahead log, so it is a complete database file by itself.
//
// Threading: the caller holds the account slot's lock, so nothing is written between the
// checkpoint and the copy; the stamp counter is process-wide and atomic.
//
// Layering: backup sits above storage's database layer; save calls it, storage's database never does.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"

namespace velmora::backup {

struct DatabaseBackup {
  std::string name;
  std::string modified;  // RFC 3339 local time
  std::uint64_t size = 0;
  bool automatic = false;  // the name begins with "velmora-auto-"
  std::chrono::system_clock::time_point modified_at;
};

inline constexpr std::int64_t kAutoBackupIntervalSeconds = 21600;
inline constexpr std::size_t kAutoBackupsKept = 8;

// The ".db" files of `<data_directory>/backups`, newest first; an absent folder gives none.
storage::StorageResult<std::vector<DatabaseBackup>> list_database_backups(const std::filesystem::path& data_directory);
// The path of the new copy.
storage::StorageResult<std::filesystem::path> copy_database_to_backups(storage::AccountStore& store, bool automatic);
// Makes an automatic copy when the database holds user data and the newest automatic copy (by file
// time) is six hours old or older, or missing; one dated in the future is not due. Then keeps the
// eight newest automatic copies by the time in their names (names without one count as the
// oldest), always including the copy just made.
storage::StorageResult<void> auto_backup_database(storage::AccountStore& store);

// The next unique stamp; exposed for tests.
std::string next_backup_stamp();

}  // namespace velmora::backup
