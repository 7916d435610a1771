/*
 * Answers small questions about an account database and reads or writes its single settings row.
 * The counting functions go through `count`, which turns a connection's error text into a Database
 * error. The settings functions take a bare connection and return plain texts instead, so they
 * also work without an `AccountStore`.
 */
#include "storage/database/store_queries.hpp"

#include "lib/json_reader.hpp"

namespace velmora::storage {
namespace {

StorageResult<std::int64_t> count(AccountStore& store, std::string_view sql) {
  auto value = store.connection.query_int64(sql);
  if (!value) return std::unexpected(StorageError::database(std::move(value.error())));
  return *value;
}

std::uint64_t non_negative(std::int64_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

}  // namespace

// Despite its name it returns emptiness, not a number: 0 + 0 rows give true, 3 to-dos and no
// category give false.
StorageResult<bool> count_todos_and_categories(AccountStore& store) {
  auto total = count(store, "SELECT (SELECT COUNT(*) FROM todos) + (SELECT COUNT(*) FROM categories)");
  if (!total) return std::unexpected(std::move(total.error()));
  return *total == 0;
}

StorageResult<UserDataCounts> has_user_data(AccountStore& store) {
  auto todos = count(store, "SELECT COUNT(*) FROM todos");
  if (!todos) return std::unexpected(std::move(todos.error()));
  // A blank note still titled 便签 counts only once it is archived; another title or some content is
  // enough by itself. SQLite's `trim` strips spaces only, so content made of a single line break
  // counts.
  auto notes = count(store,
                     "SELECT COUNT(*) FROM categories WHERE kind=0 AND "
                     "(trim(content)<>'' OR title<>'便签' OR is_archived=1)");
  if (!notes) return std::unexpected(std::move(notes.error()));
  auto plain_notes = count(store, "SELECT COUNT(*) FROM legacy_notes WHERE trim(title)<>'' OR trim(content)<>''");
  if (!plain_notes) return std::unexpected(std::move(plain_notes.error()));
  auto images = count(store, "SELECT COUNT(*) FROM note_attachments");
  if (!images) return std::unexpected(std::move(images.error()));
  // These rows affect only the flag: with one tag and nothing else, the three counts are 0 and
  // `has_user_data` is true.
  auto others = count(store,
                      "SELECT (SELECT COUNT(*) FROM tags) + (SELECT COUNT(*) FROM todo_templates) + "
                      "(SELECT COUNT(*) FROM advanced_reminders)");
  if (!others) return std::unexpected(std::move(others.error()));

  UserDataCounts counts;
  counts.todo_count = non_negative(*todos);
  counts.note_count = non_negative(*notes) + non_negative(*plain_notes);  // counts of rows: no overflow
  counts.attachment_count = non_negative(*images);
  counts.has_user_data =
      counts.todo_count > 0 || counts.attachment_count > 0 || *others > 0 || counts.note_count > 0;
  return counts;
}

StorageResult<void> quick_check_database(AccountStore& store) {
  auto stmt = store.connection.prepare("PRAGMA quick_check(1)");
  if (!stmt) return std::unexpected(StorageError::database(std::move(stmt.error())));
  auto row = stmt->step();
  if (!row) return std::unexpected(StorageError::database(std::move(row.error())));
  // No row at all gives an empty answer, which fails the check like any reported problem.
  const std::string answer = *row ? stmt->column_text(0) : std::string();
  if (answer == "ok") return {};
  return std::unexpected(StorageError::invalid_backup("数据库快速检查失败：" + answer));
}

std::expected<nlohmann::json, std::string> read_settings_json(Connection& connection) {
  auto stmt = connection.prepare("SELECT json FROM app_settings WHERE id=1");
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  auto row = stmt->step();
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return nlohmann::json::object();
  return lib::read_json(stmt->column_text(0));
}

std::expected<void, std::string> write_settings_json(Connection& connection, const nlohmann::json& value) {
  std::string text;
  // `dump` throws on text that is not valid UTF-8. It runs before the statement, so a failure
  // leaves the stored row as it was.
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
  // The first write inserts row 1; later ones replace its whole JSON, so the caller must pass the
  // complete settings.
  auto stmt = connection.cached("INSERT INTO app_settings VALUES(1,?1) ON CONFLICT(id) DO UPDATE SET json=excluded.json");
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  if (auto bound = stmt->bind_text(1, text); !bound) return bound;
  return stmt->run();
}

}  // namespace velmora::storage
