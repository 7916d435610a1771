#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "storage/database/database_backups.hpp"
#include "storage/database/open_database.hpp"
#include "tests/unit/database/database_fixture.hpp"

namespace velmora::storage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class DatabaseBackups : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    auto opened = open_database(root_, keychain_);
    ASSERT_TRUE(opened);
    store_.emplace(std::move(*opened));
  }
  void add_todo() {
    ASSERT_TRUE(store_->connection.exec(
        "INSERT INTO todos(id, title, is_done, created_at, reminder_fired, notes, sort_order, priority, category_id)"
        " VALUES ('t1', 'x', 0, 'c', 0, '', 0, 0, 'l')"));
  }
  std::vector<std::string> automatic_names() {
    std::vector<std::string> names;
    const auto listed = list_database_backups(root_).value();
    for (const auto& backup : listed) {
      if (backup.automatic) names.push_back(backup.name);
    }
    return names;
  }
  // Makes every automatic copy look `age` old.
  void age_automatic_copies(milliseconds age) {
    for (const auto& name : automatic_names()) {
      fs::last_write_time(root_ / "backups" / name, fs::file_time_type::clock::now() - age);
    }
  }
  std::optional<AccountStore> store_;
};

TEST_F(DatabaseBackups, AutomaticCopiesNeedUserDataAndSixHours) {
  ASSERT_TRUE(auto_backup_database(*store_));
  EXPECT_FALSE(fs::exists(root_ / "backups"));  // nothing worth copying

  add_todo();
  ASSERT_TRUE(auto_backup_database(*store_));
  ASSERT_EQ(automatic_names().size(), 1u);
  EXPECT_TRUE(std::regex_match(automatic_names()[0], std::regex(R"(velmora-auto-\d{8}-\d{6}-\d{3}\.db)")));

  age_automatic_copies(seconds(21599) - milliseconds(500));
  ASSERT_TRUE(auto_backup_database(*store_));
  EXPECT_EQ(automatic_names().size(), 1u);
  age_automatic_copies(seconds(21600) + milliseconds(500));
  ASSERT_TRUE(auto_backup_database(*store_));
  EXPECT_EQ(automatic_names().size(), 2u);

  // A newest copy dated in the future counts as due.
  age_automatic_copies(-hours(1));
  ASSERT_TRUE(auto_backup_database(*store_));
  EXPECT_EQ(automatic_names().size(), 3u);
}

TEST_F(DatabaseBackups, OnlyTheEightNewestAutomaticCopiesStay) {
  add_todo();
  fs::create_directories(root_ / "backups");
  std::ofstream(root_ / "backups" / "velmora-before-schema-2-20240101-080000.db") << "x";
  std::ofstream(root_ / "backups" / "notes.txt") << "x";
  for (int i = 0; i < 9; ++i) {
    age_automatic_copies(hours(7));
    ASSERT_TRUE(auto_backup_database(*store_));
  }
  EXPECT_EQ(automatic_names().size(), 8u);
  EXPECT_TRUE(fs::exists(root_ / "backups" / "velmora-before-schema-2-20240101-080000.db"));
  const auto listed = list_database_backups(root_).value();
  EXPECT_EQ(listed.size(), 9u);  // the text file is not listed
  EXPECT_TRUE(std::ranges::is_sorted(listed, std::ranges::greater{}, &DatabaseBackup::modified_at));
}

TEST_F(DatabaseBackups, PlainCopyIsACompleteDatabase) {
  add_todo();
  auto copy = copy_database_to_backups(*store_, false);
  ASSERT_TRUE(copy) << storage_error_message(copy.error());
  EXPECT_TRUE(copy->filename().string().starts_with("velmora-2"));
  auto db = Connection::open(*copy, Connection::Mode::ReadWrite);
  ASSERT_TRUE(db);
  EXPECT_EQ(testing::int_of(*db, "SELECT COUNT(*) FROM todos"), 1);
}

TEST(BackupStamp, UniqueWithinTheProcess) {
  std::set<std::string> stamps;
  for (int i = 0; i < 50; ++i) stamps.insert(next_backup_stamp());
  EXPECT_EQ(stamps.size(), 50u);
}

}  // namespace
}  // namespace velmora::storage
