#include <gtest/gtest.h>
#include <sys/stat.h>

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

  // After the clock was set back the newest copy lies in the future: no copy is due (not one on
  // every save) until the clock passes it.
  age_automatic_copies(-hours(1));
  ASSERT_TRUE(auto_backup_database(*store_));
  ASSERT_TRUE(auto_backup_database(*store_));
  EXPECT_EQ(automatic_names().size(), 2u);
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

// Copies made before the clock was set back carry later stamps than the copy made now, and file
// times may have been changed by copying the folder: the stamp in the name decides which copies
// are the newest, a name without a stamp counts as the oldest, and the copy just made always stays.
TEST_F(DatabaseBackups, PruningGoesByTheStampInTheNameAndKeepsTheNewCopy) {
  add_todo();
  fs::create_directories(root_ / "backups");
  const auto now = fs::file_time_type::clock::now();
  auto make = [&](const std::string& name, fs::file_time_type::duration age) {
    std::ofstream(root_ / "backups" / name) << "x";
    fs::last_write_time(root_ / "backups" / name, now - age);
  };
  // The later the stamp, the older the file time.
  for (int day = 1; day <= 8; ++day) {
    make("velmora-auto-2099010" + std::to_string(day) + "-120000-000.db", hours(7) + minutes(day));
  }
  make("velmora-auto-copied.db", hours(7) - minutes(30));
  make("velmora-auto-20990132-120000-000.db", hours(8));  // no such day

  ASSERT_TRUE(auto_backup_database(*store_));
  auto names = automatic_names();
  std::ranges::sort(names);
  ASSERT_EQ(names.size(), 8u);
  EXPECT_FALSE(names[0].starts_with("velmora-auto-2099")) << names[0];  // the copy just made (today's stamp)
  for (int day = 2; day <= 8; ++day) {
    EXPECT_EQ(names[static_cast<std::size_t>(day - 1)], "velmora-auto-2099010" + std::to_string(day) + "-120000-000.db");
  }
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

TEST_F(DatabaseBackups, CopiesArePrivateWhateverTheDatabaseFileAllows) {
  add_todo();
  fs::permissions(root_ / "velmora.db", static_cast<fs::perms>(0644));
  const mode_t saved = ::umask(0);
  auto copy = copy_database_to_backups(*store_, false);
  ::umask(saved);
  ASSERT_TRUE(copy) << storage_error_message(copy.error());
  EXPECT_EQ(fs::status(root_ / "backups").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(*copy).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(BackupStamp, UniqueWithinTheProcess) {
  std::set<std::string> stamps;
  for (int i = 0; i < 50; ++i) stamps.insert(next_backup_stamp());
  EXPECT_EQ(stamps.size(), 50u);
}

}  // namespace
}  // namespace velmora::storage
