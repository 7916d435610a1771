/*
 * Turns a data folder into an open AccountStore through a fixed series of steps, each of which
 * ends the opening at its first error. The folder must exist before finish_restore works in it,
 * and finish_restore must be done before SQLite opens the file it may replace. The connection
 * settings come before the schema work, and the privacy configuration is read from app_meta only
 * after ensure_schema has run.
 */
#include "storage/database/open_database.hpp"

#include <sqlite3.h>

#include "lib/private_folder.hpp"
#include "storage/database/schema.hpp"
#include "storage/database/schema_script.hpp"

namespace velmora::storage {
namespace {

constexpr int kBusyTimeoutMs = 5000;

StorageResult<void> apply_connection_settings(Connection& connection) {
  // The wait comes first: switching to WAL needs the lock too, and another connection that is just
  // closing (a previous setup's writer, a backup) must be waited for, not reported as a failure.
  if (const int rc = sqlite3_busy_timeout(connection.handle(), kBusyTimeoutMs); rc != SQLITE_OK) {
    return std::unexpected(StorageError::database(connection.error_message()));
  }
  // Foreign keys, secure delete and the synchronous level belong to the connection, not the file,
  // so they are set again at every open. SQLite ignores a change of foreign_keys inside a
  // transaction, so this must run outside one.
  for (const char* pragma : {"PRAGMA journal_mode=WAL;", "PRAGMA foreign_keys=ON;", "PRAGMA secure_delete=ON;",
                             "PRAGMA synchronous=FULL;"}) {
    if (auto done = connection.exec(pragma); !done) return std::unexpected(StorageError::database(done.error()));
  }
  return {};
}

// The privacy lock configuration as stored; the privacy lock interprets it.
StorageResult<void> load_privacy_config(AccountStore& store) {
  // A missing key is not an error: the empty optional is passed on as it is.
  auto stored = get_app_meta(store, "privacy-lock-v1");
  if (!stored) return std::unexpected(std::move(stored.error()));
  store.privacy.lock_config_json = std::move(*stored);
  return {};
}

// Every failure here becomes the same fixed text; SQLite's own message is dropped.
StorageResult<void> ensure_cloud_tables(Connection& connection) {
  const auto failed = [] { return std::unexpected(StorageError::invalid_import(kCloudStoreFailedText)); };
  // Runs at every open, so the script has to accept tables that already exist. It goes first
  // because the probes below count columns of cloud_outbox.
  if (!connection.exec(cloud_tables_script())) return failed();
  static constexpr struct {
    const char* probe;
    const char* add;
  } kColumns[] = {
      {"SELECT count(*) FROM pragma_table_info('cloud_outbox') WHERE name='depth'",
       "ALTER TABLE cloud_outbox ADD COLUMN depth INTEGER NOT NULL DEFAULT 0"},
      {"SELECT count(*) FROM pragma_table_info('cloud_outbox') WHERE name='owner'",
       "ALTER TABLE cloud_outbox ADD COLUMN owner TEXT NOT NULL DEFAULT ''"},
  };
  // SQLite's ADD COLUMN has no "if not exists" form and fails on a duplicate, so each probe counts
  // the column first: 0 adds it, 1 leaves the table alone. Rows already present take the default,
  // such as depth 0.
  for (const auto& column : kColumns) {
    auto count = connection.query_int64(column.probe);
    if (!count) return failed();
    if (*count == 0 && !connection.exec(column.add)) return failed();
  }
  return {};
}

}  // namespace

StorageResult<AccountStore> open_database(const std::filesystem::path& data_directory,
                                          const FinishInterruptedRestore& finish_restore) {
  if (auto made = lib::create_private_folders(data_directory); !made) {
    return std::unexpected(StorageError::io(std::move(made.error())));
  }
  if (auto finished = finish_restore(data_directory); !finished) {
    return std::unexpected(std::move(finished.error()));
  }
  auto connection = Connection::open(data_directory / kDatabaseFileName, Connection::Mode::ReadWriteCreate);
  if (!connection) return std::unexpected(StorageError::database(std::move(connection.error())));
  if (auto set = apply_connection_settings(*connection); !set) return std::unexpected(std::move(set.error()));

  // The connection moves into the store here, so the later steps must go through store.connection.
  AccountStore store{data_directory, PrivacyState{}, std::move(*connection)};
  if (auto done = ensure_schema(store); !done) return std::unexpected(std::move(done.error()));
  if (auto done = load_privacy_config(store); !done) return std::unexpected(std::move(done.error()));
  if (auto done = ensure_cloud_tables(store.connection); !done) return std::unexpected(std::move(done.error()));
  return store;
}

StorageResult<void> checkpoint_wal(AccountStore& store) {
  // TRUNCATE moves the log's content into the database file and cuts the log to zero bytes; code
  // that copies the database file alone relies on this.
  if (auto done = store.connection.exec("PRAGMA wal_checkpoint(TRUNCATE);"); !done) {
    return std::unexpected(StorageError::database(std::move(done.error())));
  }
  return {};
}

// Leaving write-ahead logging needs exclusive access, so another open connection to the file keeps
// the old mode in place.
void set_journal_mode_delete(AccountStore& store) {
  (void)checkpoint_wal(store);
  (void)store.connection.exec("PRAGMA journal_mode=DELETE;");
}

}  // namespace velmora::storage
