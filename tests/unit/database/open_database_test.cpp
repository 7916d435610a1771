/*
 * Opens databases through open_database in folders that are new, already used, in an older form or
 * unusable, then reads back the schema, connection settings, file modes and error texts. Tests
 * that need a prior state write it first, by raw SQL, plain files or a first store; that store is
 * closed at the end of its block, so the second opening has to work from the file. The expected
 * name lists are exact, so a change to the schema has to be repeated here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "storage/database/open_database.hpp"
#include "storage/database/schema.hpp"
#include "storage/database/store_queries.hpp"
#include "tests/unit/database/database_fixture.hpp"

namespace velmora::storage {
namespace {

using testing::column_names;
using testing::int_of;
using testing::object_names;
using testing::text_of;
using Names = std::vector<std::string>;

class OpenDatabase : public testing::TempFolderTest {};

// Renders the schema and app_meta as text, one entry after another in a fixed order, so two
// openings can be compared as strings.
std::string schema_dump(Connection& connection) {
  std::string dump;
  // Automatic indexes have a NULL sql, and joining NULL with || would make the whole line NULL;
  // coalesce keeps their names in the dump.
  auto stmt = connection.prepare("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY name");
  while (*stmt->step()) dump += stmt->column_text(0) + "\n";
  // The markers belong in the comparison too: a second opening that changed only schema_version
  // would leave sqlite_master as it was.
  auto meta = connection.prepare("SELECT key || '=' || value FROM app_meta ORDER BY key");
  while (*meta->step()) dump += meta->column_text(0) + "\n";
  return dump;
}

TEST_F(OpenDatabase, NewFolderGetsTheWholeSchemaAndAnEmptyUsableDatabase) {
  const auto folder = root_ / "a" / "b" / "space";
  auto store = open_database(folder, keychain_);
  ASSERT_TRUE(store) << storage_error_message(store.error());

  struct stat st{};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // 0077 selects the group and other bits: mode 0755 would leave 0055, while 0700 leaves 0.
  EXPECT_EQ(st.st_mode & 0077, 0u);  // private to the user
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "velmora.db"));

  Connection& db = store->connection;
  EXPECT_EQ(object_names(db, "table"),
            (Names{"advanced_reminders", "app_meta", "app_settings", "categories", "cloud_baselines", "cloud_conflicts",
                   "cloud_meta", "cloud_outbox", "cloud_records", "cloud_resolution_outbox", "cloud_version_parts",
                   "cloud_versions", "legacy_notes", "note_attachments", "note_revisions", "quick_add_presets",
                   "saved_filters", "tags", "todo_local_image_copies", "todo_local_images",
                   "todo_local_remark_documents", "todo_local_remark_versions", "todo_tags", "todo_templates",
                   "todos"}));
  EXPECT_EQ(object_names(db, "index"),
            (Names{"cloud_outbox_key", "cloud_versions_document", "idx_advanced_reminders_due",
                   "idx_advanced_reminders_todo", "idx_note_attachments_category", "idx_note_revisions_category",
                   "idx_quick_add_presets_sort", "idx_saved_filters_sort", "idx_todo_local_images_owner",
                   "idx_todo_templates_sort", "idx_todos_category_sort", "idx_todos_due"}));
  EXPECT_EQ(object_names(db, "trigger"),
            (Names{"preserve_note_content_before_update", "remove_note_revisions_after_delete"}));

  // Physical column order: the creation script's columns, then the upgrade's in its order.
  EXPECT_EQ(column_names(db, "todos"),
            (Names{"id", "title", "is_done", "created_at", "completed_at", "due_date", "remind_at", "reminder_fired",
                   "notes", "sort_order", "is_pinned", "pin_order", "priority", "category_id", "repeat_rule",
                   "title_references_json", "repeat_series_id", "repeat_parent_id", "repeat_occurrence_date",
                   "reminder_acknowledged_at", "completion_time_changes_json", "updated_at", "repeat_ahead_count",
                   "repeat_content_version", "repeat_occurrence_edited", "progress_percent", "steps_json", "deleted_at",
                   "due_end_date", "schedule_has_time", "list_id"}));
  EXPECT_EQ(column_names(db, "categories"),
            (Names{"id", "title", "kind", "sort_order", "content", "created_at", "updated_at", "is_floating",
                   "float_left", "float_top", "float_width", "float_height", "is_float_pinned", "is_archived",
                   "archived_at", "archived_from_index", "rail_pin_order", "deleted_at", "tag_ids_json",
                   "title_references_json"}));
  EXPECT_EQ(column_names(db, "advanced_reminders"),
            (Names{"id", "todo_id", "remind_at", "kind", "label", "offset_minutes", "repeat_interval_minutes",
                   "repeat_remaining", "status", "fired_at", "dismissed_at", "created_at", "updated_at",
                   "source_plan_id", "repeat_until_done", "cycle_mode", "calendar_rule"}));
  EXPECT_EQ(column_names(db, "cloud_outbox"),
            (Names{"seq", "op_id", "key", "payload", "inflight", "depth", "owner"}));

  // A new database is stamped with the schema version but has no safety-copy marker and no backups
  // folder, since there were no old rows to save.
  EXPECT_EQ(get_app_meta(*store, "schema_version").value(), std::optional<std::string>("17"));
  EXPECT_EQ(get_app_meta(*store, "schema_2_backup").value(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder / "backups"));
  EXPECT_FALSE(store->privacy.lock_config_json.has_value());
  // The result is a truth value, not a number: true on this empty database, false in the
  // StoreQueries tests once two categories exist.
  EXPECT_TRUE(count_todos_and_categories(*store).value());
  EXPECT_TRUE(quick_check_database(*store).has_value());

  // The connection settings.
  EXPECT_EQ(text_of(db, "PRAGMA journal_mode"), "wal");
  // SQLite keeps this setting per connection, so cascades and link checks depend on each opening
  // turning it on.
  EXPECT_EQ(int_of(db, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(int_of(db, "PRAGMA secure_delete"), 1);
  EXPECT_EQ(int_of(db, "PRAGMA synchronous"), 2);
  EXPECT_EQ(int_of(db, "PRAGMA busy_timeout"), 5000);
}

TEST_F(OpenDatabase, OpeningAgainChangesNothing) {
  std::string first;
  {
    auto store = open_database(root_, keychain_);
    ASSERT_TRUE(store);
    first = schema_dump(store->connection);
  }
  auto again = open_database(root_, keychain_);
  ASSERT_TRUE(again) << storage_error_message(again.error());
  EXPECT_EQ(schema_dump(again->connection), first);
}

TEST_F(OpenDatabase, CloudOutboxGainsDepthAndOwnerWithTheirDefaults) {
  // The table lacks depth and owner but holds a row, so the test covers both the added columns and
  // what they contain for existing data.
  testing::run_sql(root_ / "velmora.db",
                   "CREATE TABLE cloud_outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, op_id TEXT UNIQUE NOT NULL,"
                   " key TEXT NOT NULL, payload TEXT NOT NULL, inflight INTEGER NOT NULL DEFAULT 0);"
                   "INSERT INTO cloud_outbox(op_id, key, payload) VALUES ('op-1', 'todo:1', '{}');");
  auto store = open_database(root_, keychain_);
  ASSERT_TRUE(store) << storage_error_message(store.error());
  EXPECT_EQ(column_names(store->connection, "cloud_outbox"),
            (Names{"seq", "op_id", "key", "payload", "inflight", "depth", "owner"}));
  // Depth 0, an empty owner and op-1 joined by bars give "0||op-1"; a NULL owner would turn the
  // whole expression into NULL.
  EXPECT_EQ(text_of(store->connection, "SELECT depth || '|' || owner || '|' || op_id FROM cloud_outbox"), "0||op-1");
}

TEST_F(OpenDatabase, LoadsTheStoredPrivacyConfiguration) {
  {
    auto store = open_database(root_, keychain_);
    ASSERT_TRUE(store);
    ASSERT_TRUE(set_app_meta(*store, "privacy-lock-v1", R"({"enabled":true})"));
  }
  auto store = open_database(root_, keychain_);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->privacy.lock_config_json, std::optional<std::string>(R"({"enabled":true})"));
}

TEST_F(OpenDatabase, FailuresCarryTheirDisplayTexts) {
  // A folder that cannot be created: its name is taken by a file.
  std::ofstream(root_ / "taken") << "x";
  // The parent is a regular file, so the failure comes from creating the folder and carries the Io
  // kind, not the Database kind.
  auto blocked = open_database(root_ / "taken" / "space", keychain_);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind, StorageErrorKind::Io);
  EXPECT_TRUE(storage_error_message(blocked.error()).starts_with("文件错误："));

  // A velmora.db that is not a database.
  std::filesystem::create_directory(root_ / "junk");
  // The file must have content: SQLite takes an empty file as a new database, while 4096 bytes
  // without its header are refused.
  std::ofstream(root_ / "junk" / "velmora.db") << std::string(4096, 'j');
  auto junk = open_database(root_ / "junk", keychain_);
  ASSERT_FALSE(junk);
  EXPECT_EQ(storage_error_message(junk.error()), "数据库错误：file is not a database");
}

TEST_F(OpenDatabase, TheDatabaseAndItsSidecarsArePrivateWhateverTheUmask) {
  const auto folder = root_ / "space";
  // A zero mask removes no permission bits, so private modes can only come from the opening code.
  // The mask belongs to the whole process and is put back before the first assertion, which could
  // leave the test early.
  const mode_t saved = ::umask(0);
  auto store = open_database(folder, keychain_);
  ::umask(saved);
  ASSERT_TRUE(store) << storage_error_message(store.error());
  // A write in WAL mode makes sure that the -wal and -shm files exist, and the store stays open
  // during the checks because closing the last connection normally deletes them.
  ASSERT_TRUE(set_app_meta(*store, "k", "v"));
  const auto mode_of = [](const std::filesystem::path& p) { return std::filesystem::status(p).permissions(); };
  EXPECT_EQ(mode_of(folder), std::filesystem::perms::owner_all);
  for (const char* name : {"velmora.db", "velmora.db-wal", "velmora.db-shm"}) {
    ASSERT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_EQ(mode_of(folder / name), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << name;
  }
}

TEST_F(OpenDatabase, ALinkInThePlaceOfTheDatabaseIsRefused) {
  namespace fs = std::filesystem;
  std::ofstream(root_ / "empty-file");
  // One link leads to an existing empty file and the other to nothing. If links were followed,
  // SQLite could fill the first target and create the second, so both targets are examined after
  // the loop.
  for (const char* named : {"empty-file", "no-file"}) {
    const fs::path space = root_ / (std::string("space-") + named);
    fs::create_directory(space);
    fs::create_symlink(root_ / named, space / "velmora.db");
    auto store = open_database(space, keychain_);
    ASSERT_FALSE(store) << named;
    EXPECT_TRUE(storage_error_message(store.error()).starts_with("数据库错误：")) << storage_error_message(store.error());
  }
  EXPECT_EQ(fs::file_size(root_ / "empty-file"), 0u);
  EXPECT_FALSE(fs::exists(root_ / "no-file"));
}

TEST_F(OpenDatabase, JournalModeDeleteLeavesOneFileAndAUsableStore) {
  auto store = open_database(root_, keychain_);
  ASSERT_TRUE(store);
  ASSERT_TRUE(set_app_meta(*store, "k", "v"));
  // Leaving WAL mode folds the log into the main file and removes it, which needs this to be the
  // only connection. The write afterwards shows that the same store still works.
  set_journal_mode_delete(*store);
  EXPECT_FALSE(std::filesystem::exists(root_ / "velmora.db-wal"));
  EXPECT_EQ(text_of(store->connection, "PRAGMA journal_mode"), "delete");
  ASSERT_TRUE(set_app_meta(*store, "k", "w"));
  EXPECT_EQ(get_app_meta(*store, "k").value(), std::optional<std::string>("w"));
}

TEST(StorageErrorMessage, EachVariantHasItsText) {
  // EmptyOverwriteRefused has a fixed sentence without the detail; the other kinds are a prefix, a
  // full-width colon and the detail.
  const std::pair<StorageError, std::string> cases[] = {
      {{StorageErrorKind::Database, "disk I/O error"}, "数据库错误：disk I/O error"},
      {{StorageErrorKind::Io, "No such file or directory"}, "文件错误：No such file or directory"},
      {{StorageErrorKind::Json, "unexpected end"}, "数据格式错误：unexpected end"},
      {{StorageErrorKind::InvalidLegacyDirectory, "/old"}, "旧数据目录无效：/old"},
      {{StorageErrorKind::InvalidBackup, "x"}, "备份文件无效：x"},
      {{StorageErrorKind::InvalidImport, "y"}, "导入数据无效：y"},
      {{StorageErrorKind::EmptyOverwriteRefused, ""}, "拒绝用未加载的空面板覆盖已有待办"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(storage_error_message(error), text);
}

}  // namespace
}  // namespace velmora::storage
