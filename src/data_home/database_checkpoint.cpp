/*
 * Folds pending SQLite journal content back into the main database files of a folder tree. This
 * matters because the copy rules leave sidecars out: commits still sitting in a write-ahead log
 * would otherwise be lost from the copy. The tree is walked for sidecars, each is traced to its
 * database, and every database found is opened, recovered and checkpointed in turn. The first
 * failure ends the run with a text naming that database.
 */
#include "data_home/database_checkpoint.hpp"

#include <sqlite3.h>

#include <set>
#include <string_view>
#include <vector>

#include "data_home/copy_rules.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

constexpr int kBusyTimeoutMs = 1000;

std::string failure(const fs::path& database, std::string_view reason) {
  return "无法整理数据库 " + database.string() + "：" + std::string(reason);
}

// The database a sidecar belongs to, or empty when the name is no sidecar.
fs::path database_of(const fs::path& sidecar) {
  // "main.db-wal" gives "main.db" in the same folder. A file named just "-wal" gives nothing, as
  // no database name would remain.
  const std::string name = sidecar.filename().string();
  for (std::string_view suffix : {std::string_view("-wal"), std::string_view("-journal")}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      return sidecar.parent_path() / name.substr(0, name.size() - suffix.size());
    }
  }
  return {};
}

void collect_databases(const fs::path& folder, std::set<fs::path>& databases) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Taken without following links, so the walk neither leaves the tree through a linked folder
    // nor loops.
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return;
    if (fs::is_directory(status)) {
      if (!is_skipped_in_copy(name)) collect_databases(it->path(), databases);
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    const fs::path database = database_of(it->path());
    // Databases the copy omits need no checkpoint: "Cookies-journal" leads to "Cookies", which is
    // skipped.
    if (database.empty() || is_skipped_in_copy(database.filename().string())) continue;
    std::error_code st;
    // A sidecar whose database is gone is passed over. The set keeps a database with both kinds of
    // sidecar from being handled twice.
    if (fs::is_regular_file(fs::symlink_status(database, st))) databases.insert(database);
  }
}

std::expected<void, std::string> checkpoint(const fs::path& database) {
  sqlite3* db = nullptr;
  // Without the create flag, a file that vanished since the walk is an error rather than a new
  // empty database.
  const int opened = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (opened != SQLITE_OK) {
    // SQLite can return a handle even when opening fails; it carries the message and still has to
    // be closed. Closing a null handle does nothing.
    std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
    sqlite3_close(db);
    return std::unexpected(failure(database, reason));
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  std::string reason;
  // Reading the schema first recovers a hot journal and opens the write-ahead log.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
  } else {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &statement, nullptr) != SQLITE_OK) {
      reason = sqlite3_errmsg(db);
    } else {
      const int stepped = sqlite3_step(statement);
      if (stepped == SQLITE_ROW) {
        // A blocked checkpoint still yields a row, with a non-zero busy flag in column 0, so a
        // successful step alone proves nothing. A database not in WAL mode reports 0 and passes.
        if (sqlite3_column_int(statement, 0) != 0) reason = sqlite3_errstr(SQLITE_BUSY);
      } else if (stepped != SQLITE_DONE) {
        reason = sqlite3_errmsg(db);
      }
      // Must precede the close, which refuses with SQLITE_BUSY while a statement is open.
      sqlite3_finalize(statement);
    }
  }
  // An earlier reason is kept, being closer to the cause than a failed close.
  if (sqlite3_close(db) != SQLITE_OK && reason.empty()) reason = sqlite3_errstr(SQLITE_BUSY);
  if (!reason.empty()) return std::unexpected(failure(database, reason));
  return {};
}

}  // namespace

std::expected<void, std::string> checkpoint_databases_in_tree(const fs::path& root) {
  std::set<fs::path> databases;
  collect_databases(root, databases);
  for (const fs::path& database : databases) {
    if (auto done = checkpoint(database); !done) return done;
  }
  return {};
}

}  // namespace velmora::data_home
