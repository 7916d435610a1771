/*
 * Rolls a data folder back to its state before a restore that did not finish, with the marker file
 * as both the signal and the journal. Control runs in a fixed order: find the marker, unseal and
 * check it, undo the file changes, copy the saved database over the live one, and remove the
 * marker. Each failure returns at once as an invalid-backup error, before the removal is reached.
 */
#include "backup/pending_restore.hpp"

#include <sqlite3.h>

#include <system_error>
#include <vector>

#include "backup/migration_journal.hpp"
#include "storage/database/connection.hpp"

namespace velmora::backup {
namespace {

using storage::Connection;
using storage::StorageError;
using storage::StorageResult;

// Path components, without the empty one a trailing separator leaves.
std::vector<std::filesystem::path> components(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> parts;
  for (const auto& part : path) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

StorageError invalid(std::string text) { return StorageError::invalid_backup(std::move(text)); }

}  // namespace

bool checkpoint_in_restore_records(const std::filesystem::path& checkpoint,
                                   const std::filesystem::path& data_directory) {
  // The comparison is textual and normalises nothing, so both paths must be spelled alike. With
  // data folder `/data`, `/data/restore-records/r1` passes once `r1` is dropped, but
  // `/data/restore-records/r1/x` leaves an extra component and fails.
  auto parts = components(checkpoint);
  if (parts.size() < 2) return false;
  const auto& name = parts.back();
  if (name == "." || name == "..") return false;
  parts.pop_back();
  return parts == components(data_directory / kRestoreRecordsFolder);
}

StorageResult<void> finish_pending_restore(platform::Keychain& keychain, const std::filesystem::path& data_directory) {
  const auto marker = data_directory / storage::kPendingRestoreMarker;
  std::error_code ec;
  // A missing marker gives false without an error; an error means its presence is unknown, so
  // opening stops instead of carrying on as if nothing were pending.
  const bool pending = std::filesystem::exists(marker, ec);
  if (ec) return std::unexpected(invalid(ec.message()));
  if (!pending) return {};

  auto journal = load_migration_journal(keychain, marker);
  if (!journal) return std::unexpected(invalid(std::move(journal.error())));
  if (!checkpoint_in_restore_records(journal->checkpoint, data_directory)) {
    return std::unexpected(invalid(kRestoreRecordOutsideText));
  }
  if (auto undone = roll_back_file_changes(journal->changes); !undone) {
    return std::unexpected(invalid(std::move(undone.error())));
  }

  // The saved copy is opened without creating it: a record folder that lost its database must
  // never put an empty database over the live one.
  const auto saved_file = journal->checkpoint / "velmora.db";
  const auto saved_size = std::filesystem::file_size(saved_file, ec);
  // SQLite opens a zero-byte file as a valid empty database, so the size has to be checked as well
  // as the existence.
  if (ec || saved_size == 0) return std::unexpected(invalid(sqlite3_errstr(SQLITE_CANTOPEN)));
  auto saved = Connection::open(saved_file, Connection::Mode::ReadWrite);
  if (!saved) return std::unexpected(invalid(std::move(saved.error())));
  {
    // Create mode lets the rollback proceed when the live database is missing: it starts empty and
    // is filled from the saved copy.
    auto live = Connection::open(data_directory / "velmora.db", Connection::Mode::ReadWriteCreate);
    if (!live) return std::unexpected(invalid(std::move(live.error())));
    if (auto copied = copy_database_online(*saved, *live); !copied) {
      return std::unexpected(invalid(std::move(copied.error())));
    }
    // Moves pages still in the write-ahead log into the database file and empties the log, before
    // the marker that would repeat the copy is removed.
    if (auto done = live->exec("PRAGMA wal_checkpoint(TRUNCATE);"); !done) {
      return std::unexpected(invalid(std::move(done.error())));
    }
  }  // the live connection closes before the marker goes
  std::filesystem::remove(marker, ec);
  if (ec) return std::unexpected(invalid(ec.message()));
  return {};
}

storage::FinishInterruptedRestore restore_rollback(platform::Keychain& keychain) {
  return [&keychain](const std::filesystem::path& data_directory) {
    return finish_pending_restore(keychain, data_directory);
  };
}

}  // namespace velmora::backup
