/*
 * Writes databases in two older layouts, opens them through open_database, and checks the added
 * columns, their values and the safety copy taken beforehand. The order matters: a database with
 * category rows is copied to the backups folder first, columns are added after that, and markers
 * in app_meta record what is done. If the copy fails, the opening fails too with the old columns
 * unchanged, so a later opening can start again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "backup/pending_restore.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/schema.hpp"
#include "tests/unit/database/database_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage {
namespace {

using testing::column_names;
using testing::files_in;
using testing::int_of;
using testing::text_of;
using Names = std::vector<std::string>;

// Tables as an early version wrote them: none of the columns that later versions added.
constexpr char kEarlyTodos[] =
    "CREATE TABLE todos (id TEXT PRIMARY KEY, title TEXT NOT NULL, is_done INTEGER NOT NULL,"
    " created_at TEXT NOT NULL, completed_at TEXT, due_date TEXT, remind_at TEXT, reminder_fired INTEGER NOT NULL,"
    " notes TEXT NOT NULL, sort_order INTEGER NOT NULL, priority INTEGER NOT NULL, category_id TEXT NOT NULL);"
    "INSERT INTO todos VALUES ('t1', '买菜', 0, '2024-01-01T08:00:00+08:00', NULL, NULL, NULL, 0, '', 0, 1, 'c1');";
// The row is inserted by position, so its values must follow the column order of the table created
// just before.
constexpr char kEarlyReminders[] =
    "CREATE TABLE advanced_reminders (id TEXT PRIMARY KEY, todo_id TEXT NOT NULL, remind_at TEXT NOT NULL,"
    " kind TEXT NOT NULL, label TEXT NOT NULL, offset_minutes INTEGER, repeat_interval_minutes INTEGER,"
    " repeat_remaining INTEGER NOT NULL, status TEXT NOT NULL, fired_at TEXT, dismissed_at TEXT,"
    " created_at TEXT NOT NULL, updated_at TEXT NOT NULL);"
    "INSERT INTO advanced_reminders VALUES ('r1', 't1', '2024-01-02T08:00:00+08:00', 'before', '', 10, NULL, 0,"
    " 'pending', NULL, NULL, '2024-01-01T08:00:00+08:00', '2024-01-01T08:00:00+08:00');";
// `categories` before `created_at` existed ...
constexpr char kEarliestCategories[] =
    "CREATE TABLE categories (id TEXT PRIMARY KEY, title TEXT NOT NULL, kind INTEGER NOT NULL,"
    " sort_order INTEGER NOT NULL, content TEXT NOT NULL, updated_at TEXT NOT NULL, is_floating INTEGER NOT NULL,"
    " float_left REAL, float_top REAL, float_width REAL NOT NULL, float_height REAL NOT NULL,"
    " is_float_pinned INTEGER NOT NULL, is_archived INTEGER NOT NULL, archived_at TEXT);";
// ... and after it, but before `archived_from_index`.
constexpr char kLaterCategories[] =
    "CREATE TABLE categories (id TEXT PRIMARY KEY, title TEXT NOT NULL, kind INTEGER NOT NULL,"
    " sort_order INTEGER NOT NULL, content TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,"
    " is_floating INTEGER NOT NULL, float_left REAL, float_top REAL, float_width REAL NOT NULL,"
    " float_height REAL NOT NULL, is_float_pinned INTEGER NOT NULL, is_archived INTEGER NOT NULL, archived_at TEXT);";
// Fourteen values by position, for kEarliestCategories only. The two updated_at values differ, so
// a created_at filled from the wrong row would show.
constexpr char kEarliestCategoryRows[] =
    "INSERT INTO categories VALUES ('c1', '待办', 1, 0, '', '2024-01-01T08:00:00+08:00', 0, NULL, NULL, 300, 340, 0, 0, NULL);"
    "INSERT INTO categories VALUES ('c2', '便签', 0, 1, 'hello', '2024-02-03T09:00:00+08:00', 0, NULL, NULL, 300, 340, 0, 0, NULL);";
// Fifteen values, for kLaterCategories only. created_at is earlier than updated_at, so a test can
// tell a kept value from one filled in by the upgrade.
constexpr char kLaterCategoryRows[] =
    "INSERT INTO categories VALUES ('c1', '待办', 1, 0, '', '2023-12-01T08:00:00+08:00', '2024-01-01T08:00:00+08:00',"
    " 0, NULL, NULL, 300, 340, 0, 1, '2024-01-05T08:00:00+08:00');";

class SchemaUpgrade : public testing::TempFolderTest {
 protected:
  void write_early(const std::string& categories, const std::string& rows, const std::string& extra = "") {
    testing::run_sql(root_ / "velmora.db", std::string(kEarlyTodos) + kEarlyReminders + categories + rows + extra);
  }
  // The ".db" files of `backups` (opening a copy adds its -wal and -shm companions).
  std::vector<std::filesystem::path> safety_copies() {
    std::vector<std::filesystem::path> copies;
    for (auto& file : files_in(root_ / "backups")) {
      if (file.extension() == ".db") copies.push_back(file);
    }
    return copies;
  }
};

TEST_F(SchemaUpgrade, EarlyDatabaseWithRowsIsCopiedOnceThenUpgraded) {
  write_early(kEarliestCategories, kEarliestCategoryRows);
  {
    auto store = open_database(root_, velmora::backup::restore_rollback(keychain_));
    ASSERT_OK(store);
    Connection& db = store->connection;

    // SQLite appends added columns at the end, so the physical order differs from that of a new
    // database: created_at comes after archived_at here. SQL meant for both has to name its
    // columns.
    EXPECT_EQ(column_names(db, "categories"),
              (Names{"id", "title", "kind", "sort_order", "content", "updated_at", "is_floating", "float_left",
                     "float_top", "float_width", "float_height", "is_float_pinned", "is_archived", "archived_at",
                     "created_at", "archived_from_index", "title_references_json", "rail_pin_order", "deleted_at",
                     "tag_ids_json"}));
    // is_pinned and pin_order follow deleted_at here, while a new database has them before
    // priority.
    EXPECT_EQ(column_names(db, "todos"),
              (Names{"id", "title", "is_done", "created_at", "completed_at", "due_date", "remind_at",
                     "reminder_fired", "notes", "sort_order", "priority", "category_id", "repeat_rule",
                     "title_references_json", "repeat_series_id", "repeat_parent_id", "repeat_occurrence_date",
                     "reminder_acknowledged_at", "completion_time_changes_json", "updated_at", "repeat_ahead_count",
                     "repeat_content_version", "repeat_occurrence_edited", "progress_percent", "steps_json",
                     "deleted_at", "is_pinned", "pin_order", "due_end_date", "schedule_has_time", "list_id"}));
    EXPECT_EQ(column_names(db, "advanced_reminders").back(), "calendar_rule");

    // created_at is filled from updated_at; other added columns carry their defaults.
    EXPECT_EQ(text_of(db, "SELECT group_concat(created_at, ',') FROM (SELECT created_at FROM categories ORDER BY id)"),
              "2024-01-01T08:00:00+08:00,2024-02-03T09:00:00+08:00");
    // quote() turns NULL into the text NULL; a bare NULL would make the whole joined expression
    // NULL. The pieces are "[]", "[]", "0", "NULL" and "NULL".
    EXPECT_EQ(text_of(db, "SELECT title_references_json || tag_ids_json || rail_pin_order || "
                          "quote(archived_from_index) || quote(deleted_at) FROM categories WHERE id='c2'"),
              "[][]0NULLNULL");
    EXPECT_EQ(text_of(db, "SELECT steps_json || completion_time_changes_json || progress_percent || is_pinned || "
                          "pin_order || schedule_has_time || repeat_occurrence_edited || quote(list_id) FROM todos"),
              "[][]00000NULL");
    EXPECT_EQ(text_of(db, "SELECT repeat_until_done || quote(cycle_mode) FROM advanced_reminders"), "0NULL");
    EXPECT_EQ(get_app_meta(*store, "schema_2_backup").value(), std::optional<std::string>("1"));
    EXPECT_EQ(get_app_meta(*store, "schema_version").value(), std::optional<std::string>("17"));
  }

  const auto copies = safety_copies();
  ASSERT_EQ(copies.size(), 1u);
  // regex_match has to cover the whole string, so the entries are bare file names, which is why
  // the folder is put in front again to open one.
  EXPECT_TRUE(std::regex_match(copies[0].string(), std::regex(R"(velmora-before-schema-2-\d{8}-\d{6}\.db)")))
      << copies[0];
  // The copy is the database as it was before the upgrade, complete by itself.
  auto copy = Connection::open(root_ / "backups" / copies[0], Connection::Mode::ReadWrite);
  ASSERT_OK(copy);
  // 14 is the column count of kEarliestCategories, so none of the six added ones had reached the
  // copy.
  EXPECT_EQ(column_names(*copy, "categories").size(), 14u);
  EXPECT_EQ(int_of(*copy, "SELECT COUNT(*) FROM categories"), 2);

  ASSERT_OK(open_database(root_, velmora::backup::restore_rollback(keychain_)));
  EXPECT_EQ(safety_copies().size(), 1u);
}

TEST_F(SchemaUpgrade, WhetherASafetyCopyIsMade) {
  struct Case {
    const char* name;
    std::string categories;
    std::string rows;
    std::string extra;
    bool copied;
  };
  const Case cases[] = {
      {"no created_at, no rows", kEarliestCategories, "", "", false},
      {"created_at but no archived_from_index, with rows", kLaterCategories, kLaterCategoryRows, "", true},
      {"marker with any text", kEarliestCategories, kEarliestCategoryRows,
       "CREATE TABLE app_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
       "INSERT INTO app_meta VALUES ('schema_2_backup', 'done long ago');",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder: tables left from the case before would clash with
    // write_early, and a copy left there would be counted. The previous store is already closed,
    // because it went out of scope with its loop pass.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directory(root_);
    write_early(c.categories, c.rows, c.extra);
    auto store = open_database(root_, velmora::backup::restore_rollback(keychain_));
    ASSERT_OK(store);
    EXPECT_EQ(safety_copies().size(), c.copied ? 1u : 0u);
    // The columns are added either way.
    EXPECT_EQ(column_names(store->connection, "categories").size(), 20u);
    EXPECT_EQ(get_app_meta(*store, "schema_version").value(), std::optional<std::string>("17"));
  }
}

TEST_F(SchemaUpgrade, ArchivedFromIndexIsAddedAsNull) {
  write_early(kLaterCategories, kLaterCategoryRows);
  auto store = open_database(root_, velmora::backup::restore_rollback(keychain_));
  ASSERT_OK(store);
  // created_at keeps its December value, so the fill from updated_at does not touch a column that
  // already exists.
  EXPECT_EQ(text_of(store->connection, "SELECT quote(archived_from_index) || ' ' || created_at FROM categories"),
            "NULL 2023-12-01T08:00:00+08:00");
}

TEST_F(SchemaUpgrade, AFailedCopyFailsTheOpenBeforeAnyColumnIsAdded) {
  write_early(kEarliestCategories, kEarliestCategoryRows);
  // A regular file under this name makes it impossible to create the folder for the copy.
  std::ofstream(root_ / "backups") << "a file where the folder should be";

  auto store = open_database(root_, velmora::backup::restore_rollback(keychain_));
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind, StorageErrorKind::Io);
  EXPECT_TRUE(storage_error_message(store.error()).starts_with("文件错误：")) << storage_error_message(store.error());

  // A plain connection is used to look at the tables, because open_database would run the upgrade
  // again.
  auto db = Connection::open(root_ / "velmora.db", Connection::Mode::ReadWrite);
  ASSERT_OK(db);
  EXPECT_EQ(column_names(*db, "categories").size(), 14u);
  EXPECT_EQ(column_names(*db, "todos").size(), 12u);
  // write_early gave this database no app_meta, so the failed opening had already created that
  // table but set neither marker. Without them, the next opening takes nothing for done.
  EXPECT_EQ(int_of(*db, "SELECT COUNT(*) FROM app_meta WHERE key IN ('schema_version', 'schema_2_backup')"), 0);

  // The next open, with the way cleared, repeats the routine from the start.
  std::filesystem::remove(root_ / "backups");
  ASSERT_OK(open_database(root_, velmora::backup::restore_rollback(keychain_)));
  EXPECT_EQ(safety_copies().size(), 1u);
}

}  // namespace
}  // namespace velmora::storage
