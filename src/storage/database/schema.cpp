/*
 * Brings a database of any earlier shape up to the current schema and gives access to the
 * key/value table app_meta. ensure_schema runs the creation script, then the safety copy, then the
 * missing columns, and records the version last. The copy has to precede the column upgrades
 * because missing columns are its sign of an early database. Progress is judged by the columns
 * actually present, so an open after a failed one goes through the same steps and skips columns
 * already added.
 */
#include "storage/database/schema.hpp"

#include <algorithm>
#include <chrono>

#include "lib/private_folder.hpp"
#include "storage/database/file_copy.hpp"
#include "storage/database/schema_script.hpp"

namespace velmora::storage {
namespace {

// The app_meta key that records a finished safety copy; only its presence is tested, not its
// value.
constexpr std::string_view kSafetyCopyMarker = "schema_2_backup";

StorageError db_error(std::string text) { return StorageError::database(std::move(text)); }

// The table names come from this file only; no outside text reaches the pragma.
StorageResult<std::vector<std::string>> table_columns(Connection& connection, std::string_view table) {
  auto stmt = connection.prepare("PRAGMA table_info(" + std::string(table) + ")");
  if (!stmt) return std::unexpected(db_error(std::move(stmt.error())));
  std::vector<std::string> names;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(db_error(std::move(row.error())));
    if (!*row) break;
    names.push_back(stmt->column_text(1));  // table_info: cid, name, type, notnull, dflt_value, pk
  }
  return names;
}

StorageResult<bool> has_column(Connection& connection, std::string_view table, std::string_view name) {
  auto names = table_columns(connection, table);
  if (!names) return std::unexpected(std::move(names.error()));
  // The comparison is case-sensitive, although SQLite's own column names are not, so names must be
  // spelled as the table declares them.
  return std::ranges::find(*names, name) != names->end();
}

StorageResult<void> run(Connection& connection, std::string_view sql) {
  if (auto done = connection.exec(sql); !done) return std::unexpected(db_error(std::move(done.error())));
  return {};
}

// Step 2: an early database with content gets one byte copy before the upgrade first touches it.
StorageResult<void> make_safety_copy_if_due(AccountStore& store) {
  // A database counts as early when created_at or archived_from_index is missing from categories.
  // With only created_at present the function carries on; with both it returns here.
  auto has_created_at = categories_has_column(store, "created_at");
  if (!has_created_at) return std::unexpected(std::move(has_created_at.error()));
  if (*has_created_at) {
    auto has_archived_from = categories_has_column(store, "archived_from_index");
    if (!has_archived_from) return std::unexpected(std::move(has_archived_from.error()));
    if (*has_archived_from) return {};
  }
  auto rows = store.connection.query_int64("SELECT COUNT(*) FROM categories");
  if (!rows) return std::unexpected(db_error(std::move(rows.error())));
  // With no categories there is no copy and no marker either.
  if (*rows == 0) return {};
  auto marker = get_app_meta(store, kSafetyCopyMarker);
  if (!marker) return std::unexpected(std::move(marker.error()));
  // Guards against a second copy: if an earlier open made the copy and then failed before adding
  // the columns, the columns still look early but the marker is there.
  if (marker->has_value()) return {};

  // The copy below takes velmora.db alone, so content still in the write-ahead log must be moved
  // into that file first.
  if (auto done = run(store.connection, "PRAGMA wal_checkpoint(TRUNCATE);"); !done) return done;
  const auto backups = store.data_directory / "backups";
  if (auto made = lib::make_private_folder(backups); !made) return std::unexpected(StorageError::io(made.error()));
  const auto name = "velmora-before-schema-2-" + local_time_stamp(std::chrono::system_clock::now()) + ".db";
  if (auto copied = copy_file_atomically(store.data_directory / "velmora.db", backups / name); !copied) {
    return std::unexpected(StorageError::io(std::move(copied.error())));
  }
  // Written only after the copy has succeeded, so a failed copy is tried again at the next open.
  // The copy itself therefore does not contain the marker.
  return set_app_meta(store, kSafetyCopyMarker, "1");
}

StorageResult<void> add_missing_columns(AccountStore& store) {
  // Columns added by the loop do not enter this list, so column_upgrades() must name each reminder
  // column once; a repeat would run its ADD COLUMN again and fail as a duplicate.
  std::optional<std::vector<std::string>> reminder_columns;  // read once, before its first entry
  for (const ColumnUpgrade& upgrade : column_upgrades()) {
    bool present = false;
    switch (upgrade.table) {
      case UpgradeTable::Categories:
      case UpgradeTable::Todos: {
        // Read afresh for each entry, so a column added by an earlier entry is seen.
        auto found = has_column(store.connection, upgrade.table == UpgradeTable::Todos ? "todos" : "categories",
                                upgrade.column);
        if (!found) return std::unexpected(std::move(found.error()));
        present = *found;
        break;
      }
      case UpgradeTable::AdvancedReminders: {
        if (!reminder_columns) {
          auto names = advanced_reminders_columns(store);
          if (!names) return std::unexpected(std::move(names.error()));
          reminder_columns = std::move(*names);
        }
        present = std::ranges::find(*reminder_columns, upgrade.column) != reminder_columns->end();
        break;
      }
    }
    // Skips the backfill too: it belongs to the run that adds the column, and values stored since
    // then stay as they are.
    if (present) continue;
    if (auto done = run(store.connection, upgrade.add_statement); !done) return done;
    if (!upgrade.backfill_statement.empty()) {
      if (auto done = run(store.connection, upgrade.backfill_statement); !done) return done;
    }
  }
  return {};
}

}  // namespace

StorageResult<void> ensure_schema(AccountStore& store) {
  if (auto done = run(store.connection, creation_script()); !done) return done;
  if (auto done = make_safety_copy_if_due(store); !done) return done;
  if (auto done = add_missing_columns(store); !done) return done;
  // Reached only when every step before it succeeded, so a failed upgrade does not record the new
  // version.
  return set_app_meta(store, "schema_version", kSchemaVersion);
}

// Tells three outcomes apart: an error, an empty optional when the key has no row, and the stored
// text. The text is returned as a string of its own, so it outlives the borrowed statement, which
// goes back to the cache on return.
StorageResult<std::optional<std::string>> get_app_meta(AccountStore& store, std::string_view key) {
  auto stmt = store.connection.cached("SELECT value FROM app_meta WHERE key = ?1");
  if (!stmt) return std::unexpected(db_error(std::move(stmt.error())));
  if (auto bound = stmt->bind_text(1, key); !bound) return std::unexpected(db_error(std::move(bound.error())));
  auto row = stmt->step();
  if (!row) return std::unexpected(db_error(std::move(row.error())));
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(stmt->column_text(0));
}

// Inserts or replaces in one statement: writing "1" and then "2" under one key leaves a single row
// holding "2". ON CONFLICT(key) requires key to be unique in app_meta.
StorageResult<void> set_app_meta(AccountStore& store, std::string_view key, std::string_view value) {
  auto stmt = store.connection.cached(
      "INSERT INTO app_meta(key,value) VALUES (?1,?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  if (!stmt) return std::unexpected(db_error(std::move(stmt.error())));
  if (auto bound = stmt->bind_text(1, key); !bound) return std::unexpected(db_error(std::move(bound.error())));
  if (auto bound = stmt->bind_text(2, value); !bound) return std::unexpected(db_error(std::move(bound.error())));
  if (auto done = stmt->run(); !done) return std::unexpected(db_error(std::move(done.error())));
  return {};
}

StorageResult<bool> categories_has_column(AccountStore& store, std::string_view name) {
  return has_column(store.connection, "categories", name);
}

StorageResult<bool> todos_has_column(AccountStore& store, std::string_view name) {
  return has_column(store.connection, "todos", name);
}

// Queries the table at every call; a caller that checks many columns, like add_missing_columns,
// should keep the result.
StorageResult<std::vector<std::string>> advanced_reminders_columns(AccountStore& store) {
  return table_columns(store.connection, "advanced_reminders");
}

}  // namespace velmora::storage
