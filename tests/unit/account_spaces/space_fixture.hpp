// Shared helpers of the account-space tests: a private temporary folder per test with an in-memory
// keychain, small file writers, and databases built to order (sound, damaged, with user data).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "account_spaces/space_files.hpp"
#include "backup/pending_restore.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "storage/database/connection.hpp"
#include "storage/database/open_database.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::account_spaces::testing {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& path) {
  auto text = read_text_file(path);
  return text ? *text : std::string("<unreadable>");
}

inline void run_sql(const fs::path& file, const std::string& sql) {
  auto connection = storage::Connection::open(file, storage::Connection::Mode::ReadWrite);
  ASSERT_OK(connection);
  auto done = connection->exec(sql);
  ASSERT_OK(done);
}

inline constexpr char kInsertTodoSql[] =
    "INSERT INTO todos(id, title, is_done, created_at, reminder_fired, notes, sort_order, priority, category_id) "
    "VALUES('t1', 'milk', 0, '2026-01-01T00:00:00+00:00', 0, '', 0, 0, 'c1')";

class SpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-spaces-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  // A prepared database in `folder` (created when missing), optionally with one to-do.
  void make_database(const fs::path& folder, bool with_todo = false) {
    {
      auto store = storage::open_database(folder, velmora::backup::restore_rollback(*keychain_));
      ASSERT_OK(store);
      (void)storage::checkpoint_wal(*store);
    }
    if (with_todo) run_sql(folder / "velmora.db", kInsertTodoSql);
  }

  // A sound database file at `file`, made in a scratch folder and copied there.
  void make_database_file(const fs::path& file, bool with_todo = false) {
    const auto scratch = root_ / ("scratch-" + std::to_string(scratch_count_++));
    make_database(scratch, with_todo);
    {
      auto store = storage::open_database(scratch, velmora::backup::restore_rollback(*keychain_));
      ASSERT_OK(store);
      storage::set_journal_mode_delete(*store);
    }
    fs::create_directories(file.parent_path());
    fs::copy_file(scratch / "velmora.db", file, fs::copy_options::overwrite_existing);
  }

  fs::path root_;
  std::shared_ptr<platform::fake::FakeKeychain> keychain_ = std::make_shared<platform::fake::FakeKeychain>();
  int scratch_count_ = 0;
};

}  // namespace velmora::account_spaces::testing
