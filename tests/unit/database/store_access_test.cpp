/*
 * Checks how the slot that holds an account's store is locked, how user keys become profile ids,
 * and what the small queries on an open store return. A lock call gives back either a handle,
 * which holds the slot until it goes out of scope, or an error text. Writing asks for more than
 * the lock: a scope must be set and no restore marker may lie in the slot's folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "backup/pending_restore.hpp"
#include "storage/database/interrupted_restore.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/profile_id.hpp"
#include "storage/database/store_access.hpp"
#include "storage/database/store_queries.hpp"
#include "tests/unit/database/database_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;

class StoreAccess : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    account_ = std::make_unique<GuardedAccountSlot>();
    auto store = open_database(root_ / "space", velmora::backup::restore_rollback(keychain_));
    ASSERT_OK(store);
    auto slot = lock_store(*account_);
    // The handle lives to the end of SetUp and frees the slot there, so test bodies can lock it
    // again. No scope is set here, which is the state the write guard refuses.
    ASSERT_OK(slot);
    (*slot)->store.emplace(std::move(*store));
    (*slot)->folder = root_ / "space";
  }
  void mount(std::optional<std::string> scope) {
    auto slot = lock_store(*account_);
    ASSERT_OK(slot);
    (*slot)->scope = std::move(scope);
  }
  // Empty text means that the write lock was granted; the handle is local, so the lock is free
  // again on return.
  std::string write_refusal() {
    auto slot = lock_store_for_write(*account_);
    return slot ? std::string() : slot.error();
  }

  std::unique_ptr<GuardedAccountSlot> account_;
};

TEST_F(StoreAccess, WriteGuardRefusesWithoutAMountedSpaceAndWhileARestoreIsPending) {
  EXPECT_EQ(write_refusal(), "ACCOUNT_DATA_LOCKED: 请先登录并选择当前账号的数据空间");
  mount(profile_id("user-1"));
  EXPECT_EQ(write_refusal(), "");

  // The marker is looked up at each call, so creating and removing it changes the answer without a
  // new mount.
  std::ofstream(root_ / "space" / kPendingRestoreMarker) << "pending";
  EXPECT_EQ(write_refusal(), "备份恢复尚未完成，请重启Pemblor完成自动回退，暂时不要继续编辑");
  fs::remove(root_ / "space" / kPendingRestoreMarker);
  EXPECT_EQ(write_refusal(), "");

  // A refusal leaves the lock free: another thread can take it at once.
  mount(std::nullopt);
  EXPECT_NE(write_refusal(), "");
  std::thread other([&] { EXPECT_OK(lock_store(*account_)); });
  other.join();
}

TEST_F(StoreAccess, AHolderThatFailsPoisonsTheSlot) {
  try {
    auto slot = lock_store(*account_);
    ASSERT_OK(slot);
    // The exception destroys the handle during unwinding, while it still holds the slot. That
    // separates this case from a normal release, after which the slot stays usable.
    throw std::runtime_error("failure while holding the store");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(lock_store(*account_).error(), "数据存储暂时不可用");
  EXPECT_EQ(lock_store(*account_).error(), "数据存储暂时不可用");  // it stays unusable
  EXPECT_EQ(lock_store_for_write(*account_).error(), "数据存储暂时不可用");
}

TEST(ProfileId, KnownVectors) {
  // Fixed vectors pin the derivation: a changed result would give an existing key another id.
  // "user-123" and "User-123" differ, so case counts.
  const std::pair<std::string, std::string> cases[] = {
      {"", "66f2c45ef2fc8c4dd8cd43acdbf4db259babe26ebccb7ec9797561c3539819e9"},
      {"user-123", "c5f5d231a087ec428c6fd113e02adbee2f9f16bd6808858c41df1249c6dd96c1"},
      {"User-123", "22797c35b4d2471040d0fdf79c4920271e6ed3fd90b90e6635c92fa1029d7732"},
      {"qa:tester", "cabdecf25adc279791aa785c671a9422333a452c0f4fef920b409ba5698c2501"},
      {"账号", "6e9777a11563dbe8ab0fc744715bd5d1739a5b9b35396c161c3b158d6c630a65"},
  };
  for (const auto& [key, id] : cases) EXPECT_EQ(profile_id(key), id) << key;
}

class StoreQueries : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    auto opened = open_database(root_, velmora::backup::restore_rollback(keychain_));
    ASSERT_OK(opened);
    store_.emplace(std::move(*opened));
  }
  void sql(const std::string& text) { ASSERT_OK(store_->connection.exec(text)) << text; }
  std::optional<AccountStore> store_;
};

constexpr char kCategoryColumns[] =
    "INSERT INTO categories(id, title, kind, sort_order, content, created_at, updated_at, is_floating, float_width,"
    " float_height, is_float_pinned, is_archived) VALUES ";

TEST_F(StoreQueries, UserDataCountsIgnoreTheBlankDefaults) {
  // The first-run data: a list and the blank default note.
  sql(std::string(kCategoryColumns) + "('l', '待办', 1, 0, '', 'c', 'u', 0, 300, 340, 0, 0),"
                                      " ('n', '便签', 0, 1, '  ', 'c', 'u', 0, 300, 340, 0, 0)");
  // Two spaces count as blank, so the note 'n' is not user data, and neither is the list.
  auto blank = has_user_data(*store_);
  ASSERT_OK(blank);
  EXPECT_FALSE(blank->has_user_data);
  EXPECT_EQ(blank->note_count, 0u);
  EXPECT_FALSE(count_todos_and_categories(*store_).value());

  sql("INSERT INTO legacy_notes VALUES ('p', '', 'old text', 'c', 'u', 0)");
  sql(std::string(kCategoryColumns) + "('n2', '便签', 0, 2, '', 'c', 'u', 0, 300, 340, 0, 1)");  // archived
  auto notes = has_user_data(*store_);
  // The old note 'p' has text, and 'n2' counts because it is archived, although it is blank; 'n'
  // still does not. That gives 2.
  EXPECT_EQ(notes->note_count, 2u);
  EXPECT_TRUE(notes->has_user_data);
  EXPECT_EQ(notes->todo_count, 0u);

  sql("DELETE FROM legacy_notes; DELETE FROM categories WHERE id = 'n2'");
  sql("INSERT INTO tags VALUES ('g', 'Work', '#fff', 0)");  // tags, templates and reminders count too
  EXPECT_TRUE(has_user_data(*store_)->has_user_data);
}

TEST_F(StoreQueries, SettingsRow) {
  EXPECT_EQ(read_settings_json(store_->connection).value(), nlohmann::json::object());
  ASSERT_OK(write_settings_json(store_->connection, {{"theme", "dark"}}));
  ASSERT_OK(write_settings_json(store_->connection, {{"theme", "light"}}));
  EXPECT_EQ(read_settings_json(store_->connection).value(), (nlohmann::json{{"theme", "light"}}));
  sql("UPDATE app_settings SET json = '{broken'");
  // Broken JSON is an error, whereas the missing row at the start read as an empty object.
  EXPECT_FALSE(read_settings_json(store_->connection));
}

TEST_F(StoreQueries, QuickCheckPassesASoundDatabaseAndReportsADamagedOne) {
  EXPECT_OK(quick_check_database(*store_));

  // 2000 rows of 200 digits are about 400,000 bytes, enough for many pages, so the end of the file
  // belongs to this table.
  sql("CREATE TABLE filler (v TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
      " INSERT INTO filler SELECT printf('%0200d', i) FROM n;");
  const auto pages = testing::int_of(store_->connection, "PRAGMA page_count");
  const auto page_size = testing::int_of(store_->connection, "PRAGMA page_size");
  // The rows may still be in the WAL file; this moves them into velmora.db, and the reset then
  // closes the connection before the file is edited directly.
  set_journal_mode_delete(*store_);
  store_.reset();
  {
    // Scribble over the header of the last page (a leaf of `filler`).
    std::fstream file(root_ / "velmora.db", std::ios::in | std::ios::out | std::ios::binary);
    // Pages count from 1, so the last begins at (pages - 1) * page_size; 100 pages of 4096 bytes
    // would give 405504.
    file.seekp((pages - 1) * page_size);
    const std::string junk(16, '\x7f');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  auto db = Connection::open(root_ / "velmora.db", Connection::Mode::ReadWrite);
  ASSERT_OK(db);
  AccountStore damaged{root_, {}, std::move(*db)};
  auto checked = quick_check_database(damaged);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().kind, StorageErrorKind::InvalidBackup);
  EXPECT_TRUE(storage_error_message(checked.error()).starts_with("备份文件无效：数据库快速检查失败："))
      << storage_error_message(checked.error());
}

}  // namespace
}  // namespace velmora::storage

namespace velmora::storage::testing {
namespace {

// An empty view without storage is still the empty text, not NULL.
TEST(StatementBinding, AnEmptyViewBindsTheEmptyText) {
  auto connection = Connection::open(":memory:", Connection::Mode::ReadWriteCreate);
  ASSERT_OK(connection);
  // NOT NULL makes the insert fail if the view is bound as NULL.
  ASSERT_OK(connection->exec("CREATE TABLE t(v TEXT NOT NULL)"));
  auto insert = connection->prepare("INSERT INTO t VALUES(?1)");
  ASSERT_OK(insert);
  // A default string_view has a null data pointer, and sqlite3_bind_text binds NULL for a null
  // pointer even when the length is 0.
  ASSERT_OK(insert->bind_text(1, std::string_view()));
  EXPECT_OK(insert->run());
  EXPECT_EQ(connection->query_int64("SELECT COUNT(*) FROM t WHERE v=''").value_or(-1), 1);
}

}  // namespace
}  // namespace velmora::storage::testing
