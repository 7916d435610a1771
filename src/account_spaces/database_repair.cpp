/*
 * Opens an account database and repairs it on the way. A file that fails its check is moved to a
 * quarantine folder, the first usable backup is copied into its place, and the store is then
 * opened and checked again. `open_account_database` reports a reset as a success with a status,
 * while `load_profile_database` turns it into a refusal that lasts as long as its marker file. The
 * checks before opening use short-lived read-only connections, so none of them is still open when
 * files are moved or replaced.
 */
#include "account_spaces/database_repair.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>

#include "account_spaces/backup_candidates.hpp"
#include "account_spaces/space_files.hpp"
#include "lib/atomic_file.hpp"
#include "lib/private_folder.hpp"
#include "storage/database/database_backups.hpp"
#include "storage/database/file_copy.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/store_queries.hpp"

namespace velmora::account_spaces {
namespace {

namespace fs = std::filesystem;
using storage::StorageError;

constexpr char kTableCountSql[] =
    "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN ('todos','categories','app_settings')";

// `sqlite3_close_v2` tolerates statements that are not yet finalized and closes the connection
// once they are gone.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using ReadConnection = std::unique_ptr<sqlite3, CloseDatabase>;

std::expected<ReadConnection, std::string> open_read_only(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can hand back a handle even when opening fails, so it gets an owner before the result
  // is checked. The message comes from that handle, or from the bare code when there is none.
  ReadConnection db(raw);
  if (rc != SQLITE_OK) return std::unexpected(raw ? std::string(sqlite3_errmsg(raw)) : std::string(sqlite3_errstr(rc)));
  sqlite3_busy_timeout(db.get(), 5000);
  return db;
}

// The first column of the first row as text; the error is SQLite's message.
std::expected<std::string, std::string> first_text(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::unexpected(std::string(sqlite3_errmsg(db)));
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  const int rc = sqlite3_step(stmt.get());
  // No row and a NULL value both give empty text rather than an error, so callers must not take
  // success as proof of content.
  if (rc == SQLITE_DONE) return std::string();
  if (rc != SQLITE_ROW) return std::unexpected(std::string(sqlite3_errmsg(db)));
  const auto* text = sqlite3_column_text(stmt.get(), 0);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Two of the three core tables suffice for a copy to count as this application's database.
std::expected<bool, std::string> holds_core_tables(const fs::path& file) {
  auto db = open_read_only(file);
  if (!db) return std::unexpected(db.error());
  auto count = first_text(db->get(), kTableCountSql);
  if (!count) return std::unexpected(count.error());
  // The count runs from 0 to 3, so a copy with 2 or 3 of the tables passes and one with a single
  // table does not.
  return std::atoi(count->c_str()) > 1;
}

std::string system_text(int error) { return std::generic_category().message(error); }

// Moves the database and its sidecars into a new quarantine folder; its shown path.
storage::StorageResult<std::string> quarantine_database(const fs::path& folder) {
  auto id = new_uuid();
  if (!id) return std::unexpected(StorageError::io(id.error()));
  const auto stamp = storage::local_time_stamp(std::chrono::system_clock::now());
  // The random id keeps two quarantines with the same time stamp in separate folders.
  const auto target = folder / kRecoveryFolderName / ("corrupt-" + stamp + "-" + *id);
  if (auto made = lib::make_private_folder(target.parent_path()); !made) return std::unexpected(StorageError::io(made.error()));
  if (auto made = lib::make_private_folder(target); !made) return std::unexpected(StorageError::io(made.error()));
  // The sidecars must leave with the database: SQLite could otherwise apply an old "-wal" file to
  // the restored copy, which it does not belong to. A missing sidecar is normal and skipped.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string name = std::string(kDatabaseName) + suffix;
    const auto source = folder / name;
    if (!path_exists(source)) continue;
    if (std::rename(source.c_str(), (target / name).c_str()) != 0) return std::unexpected(StorageError::io(system_text(errno)));
  }
  return target.string();
}

// Puts the first sound copy, in trying order, in place of the database; its path, or none when no
// copy passes. A copy that cannot be read or copied is passed over like a damaged one: the damaged
// database has already been set aside, so the repair must not stop half-way.
std::optional<fs::path> restore_first_sound_backup(const fs::path& folder, const fs::path& database) {
  auto candidates = list_backup_candidates(folder);
  if (!candidates) return std::nullopt;
  for (const auto& candidate : *candidates) {
    // Both tests are needed. An empty file is a valid SQLite database and passes the quick check,
    // but it holds none of the core tables.
    if (!quick_check_account_database(candidate.path)) continue;
    auto sound = holds_core_tables(candidate.path);
    if (!sound || !*sound) continue;
    // The backup is copied, not moved, so it stays available for a later repair. A failed copy
    // moves on to the next candidate.
    if (storage::copy_file_atomically(candidate.path, database)) return candidate.path;
  }
  return std::nullopt;
}

}  // namespace

const char* database_status_text(DatabaseStatus status) {
  switch (status) {
    case DatabaseStatus::Healthy: return "healthy";
    case DatabaseStatus::RestoredBackup: return "restored_backup";
    case DatabaseStatus::ResetAfterCorruption: return "reset_after_corruption";
  }
  return "healthy";
}

std::expected<void, std::string> quick_check_account_database(const fs::path& file) {
  auto db = open_read_only(file);
  if (!db) return std::unexpected(db.error());
  // A sound database answers with the single row "ok"; otherwise the rows describe problems. The
  // argument 1 stops after the first problem, so reading one row is enough, and that text becomes
  // the error.
  auto answer = first_text(db->get(), "PRAGMA quick_check(1)");
  if (!answer) return std::unexpected(answer.error());
  if (*answer != "ok") return std::unexpected(*answer);
  return {};
}

// Repair must be finished before `storage::open_database` runs, because replacing a database file
// under an open connection can corrupt it. `status`, `restored_backup` and `quarantine` record
// what happened on the way.
storage::StorageResult<OpenedAccountDatabase> open_account_database(const fs::path& folder, platform::Keychain& keychain) {
  if (auto made = lib::create_private_folders(folder); !made) return std::unexpected(StorageError::io(made.error()));
  DatabaseStatus status = DatabaseStatus::Healthy;
  std::optional<std::string> restored_backup;
  std::optional<std::string> quarantine;

  const auto database = folder / kDatabaseName;
  // A folder without a database is not damaged: nothing is quarantined, no backup is tried and the
  // status stays healthy.
  if (path_exists(database) && !quick_check_account_database(database)) {
    auto moved = quarantine_database(folder);
    if (!moved) return std::unexpected(moved.error());
    // Set whether or not a backup is found, so the caller can point to the damaged files in both
    // cases.
    quarantine = *moved;
    if (auto winner = restore_first_sound_backup(folder, database)) {
      status = DatabaseStatus::RestoredBackup;
      restored_backup = winner->filename().string();
    } else {
      status = DatabaseStatus::ResetAfterCorruption;
    }
  }

  auto store = storage::open_database(folder, keychain);
  if (!store) return std::unexpected(store.error());
  // Checks the store as it was actually opened, which covers a restored copy too; a failure here
  // is returned and starts no second repair.
  if (auto checked = storage::quick_check_database(*store); !checked) return std::unexpected(checked.error());
  (void)storage::checkpoint_wal(*store);
  // `restored_backup` holds just a file name, while `quarantine` holds the path of the folder.
  return OpenedAccountDatabase{std::move(*store), status, std::move(restored_backup), std::move(quarantine)};
}

std::expected<storage::AccountStore, std::string> load_profile_database(const fs::path& folder,
                                                                        platform::Keychain& keychain) {
  // Tested before anything is opened, so a space waiting for recovery is not touched again.
  if (path_exists(folder / kRecoveryRequiredName)) return std::unexpected(std::string(kRecoveryRequiredText));
  auto opened = open_account_database(folder, keychain);
  if (!opened) return std::unexpected(storage::storage_error_message(opened.error()));
  // A reset leaves a new database that would pass as healthy next time. Writing the marker before
  // failing makes the next load stop at the first check instead of showing an empty space as
  // normal.
  if (opened->status == DatabaseStatus::ResetAfterCorruption) {
    const std::string shown = opened->quarantine.value_or(std::string(kRecoveryFolderName));
    if (auto marked = lib::write_text_atomically(folder / kRecoveryRequiredName, shown); !marked) {
      return std::unexpected(marked.error());
    }
    return std::unexpected(std::string(kResetAfterCorruptionText));
  }
  if (auto checked = storage::quick_check_database(opened->store); !checked) {
    return std::unexpected(storage::storage_error_message(checked.error()));
  }
  // The store is a member of a local object, so without the explicit move it would not be moved
  // out on return.
  return std::move(opened->store);
}

// Both steps are best effort: their results are dropped, so a failure does not undo the opening.
// The backup is made only after an unclean exit.
void checkpoint_after_open(storage::AccountStore& store, bool previous_exit_unclean) {
  (void)storage::checkpoint_wal(store);
  if (previous_exit_unclean) (void)storage::auto_backup_database(store);
}

// Copies the texts instead of moving them, so `opened` can still be used afterwards.
StartupHealth startup_health_of(const OpenedAccountDatabase& opened, bool previous_exit_unclean) {
  return {previous_exit_unclean, opened.status, opened.restored_backup, opened.quarantine};
}

nlohmann::ordered_json startup_health_json(const StartupHealth& health) {
  nlohmann::ordered_json value;
  value["previousExitUnclean"] = health.previous_exit_unclean;
  value["databaseStatus"] = database_status_text(health.database_status);
  // Both this key and the next are always present, with JSON null when there was no restored copy
  // or no quarantine.
  value["recoveredBackup"] = health.recovered_backup ? nlohmann::ordered_json(*health.recovered_backup) : nullptr;
  value["quarantinedDatabase"] = health.quarantined_database ? nlohmann::ordered_json(*health.quarantined_database) : nullptr;
  return value;
}

}  // namespace velmora::account_spaces
