/*
 * Moves the data home of a running program and checks where it stands afterwards: in the new home
 * after success, in the old one after a refusal or failure. migrate() runs the command on the
 * fixture's state and services, and the tests then read the account slot, the placeholder folder
 * and the disk. A scope in the slot means that an account's space is mounted; without one the
 * placeholder is there. mount_with_todo() has to run before a move that should carry a mounted
 * account, and its single to-do shows that the right database was reopened.
 */
#include "data_home/commands/migrate_data_directory.hpp"

#include "data_home/commands/data_home_commands.hpp"
#include "storage/database/store_access.hpp"
#include "storage/database/store_queries.hpp"
#include "tests/unit/data_home_commands/home_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::data_home_commands {
namespace {

namespace fs = std::filesystem;
using account_spaces::testing::write_file;

class MigrateTest : public testing::HomeTest {
 protected:
  std::expected<std::string, std::string> migrate(const fs::path& picked) {
    // The command works on the fixture's own services_, since a move changes session_locked_folder
    // and the tests read it there. The callback only counts how often the privacy status is sent.
    return migrate_data_directory({*state_, services_, [this] { ++privacy_emits_; }, std::chrono::milliseconds(0)},
                                  picked.string());
  }
  // Returns the canonical path because replies are compared as strings, and the temporary folder
  // may be reached through a link.
  fs::path picked_folder(const std::string& name) {
    fs::create_directories(root_ / name);
    return fs::canonical(root_ / name);
  }
  // Takes the write lock, so a count also shows that writes are accepted; with the placeholder in
  // the slot the lock is refused. Errors use EXPECT, as ASSERT cannot be used in a function that
  // returns a value, and give 0, which also fails the caller's check for 1.
  std::uint64_t mounted_todo_count() {
    auto slot = storage::lock_store_for_write(state_->account_slot());
    EXPECT_OK(slot);
    if (!slot) return 0;
    auto counts = storage::has_user_data(*(*slot)->store);
    EXPECT_OK(counts);
    return counts ? counts->todo_count : 0;
  }
  // The old home is in use again, with the account mounted from it and nothing of a move left.
  void expect_old_home_in_use(const std::string& account) {
    EXPECT_EQ(data_directory(*state_), home_.string());
    EXPECT_EQ(scope(), storage::profile_id(account));
    EXPECT_EQ(slot_folder(), profile(home_, account));
    EXPECT_EQ(mounted_todo_count(), 1u);
    EXPECT_FALSE(fs::exists(app_ / "data-home-move.json"));
    EXPECT_FALSE(fs::exists(app_ / "relocate-hold-locked"));
    EXPECT_EQ(services_.session_locked_folder, home_ / "session-locked");
  }

  int privacy_emits_ = 0;
};

TEST_F(MigrateTest, MovesWhileAnAccountIsMountedAndRemountsItFromTheNewHome) {
  mount_with_todo("alice");
  const fs::path target = picked_folder("dest") / "Pemblor";

  auto reply = migrate(root_ / "dest");
  ASSERT_OK(reply);
  EXPECT_EQ(*reply, target.string());
  EXPECT_EQ(data_directory(*state_), target.string());
  EXPECT_EQ(scope(), storage::profile_id("alice"));
  EXPECT_EQ(slot_folder(), profile(target, "alice"));
  EXPECT_EQ(mounted_todo_count(), 1u);
  EXPECT_EQ(privacy_emits_, 1);
  // The safety copy taken before the move travelled with the space.
  EXPECT_EQ(std::distance(fs::directory_iterator(profile(target, "alice") / "backups"), fs::directory_iterator()), 1);
  // The old home is gone; the placeholder for signed-out use now lives in the new home.
  EXPECT_FALSE(fs::exists(home_));
  EXPECT_EQ(services_.session_locked_folder, target / "session-locked");
  EXPECT_FALSE(fs::exists(app_ / "relocate-hold-locked"));
  EXPECT_FALSE(fs::exists(app_ / "data-home-move.json"));

  // Signing out and in again works from the new home.
  ASSERT_OK(account_spaces::deactivate_account_data(*state_, services_));
  // Signing out opens the placeholder through services_, so this fails if the move leaves the old
  // path there: that folder no longer exists.
  EXPECT_EQ(slot_folder(), target / "session-locked");
  auto again = account_spaces::activate_account_data(
      *state_, services_, std::nullopt, [] { return std::expected<std::string, std::string>("alice"); });
  ASSERT_OK(again);
  EXPECT_EQ(again->counts.todo_count, 1u);
  EXPECT_EQ(slot_folder(), profile(target, "alice"));
}

TEST_F(MigrateTest, AnEmptyFolderNamedPemblorReceivesTheDataItself) {
  mount_with_todo("alice");
  // The picked folder already has the home's name and is empty, so it becomes the home itself and
  // no Pemblor is added below it.
  const fs::path target = picked_folder("Pemblor-parent/Pemblor");
  auto reply = migrate(target);
  ASSERT_OK(reply);
  EXPECT_EQ(*reply, target.string());
  EXPECT_FALSE(fs::exists(target / "Pemblor"));
  EXPECT_TRUE(fs::exists(profile(target, "alice") / "velmora.db"));
}

TEST_F(MigrateTest, PickingTheCurrentPlaceRepliesAtOnceWithoutClosingTheStore) {
  mount_with_todo("alice");
  auto reply = migrate(home_.parent_path());
  ASSERT_OK(reply);
  EXPECT_EQ(*reply, home_.string());
  EXPECT_FALSE(fs::exists(app_ / "relocate-hold-locked"));
  // A real move takes a safety copy first. No backups folder therefore means that the command
  // replied before that step.
  EXPECT_FALSE(fs::exists(profile(home_, "alice") / "backups"));
  EXPECT_EQ(privacy_emits_, 0);
  EXPECT_EQ(mounted_todo_count(), 1u);
}

TEST_F(MigrateTest, WithNothingMountedTheMoveStillRepliesTheNewHome) {
  const fs::path target = picked_folder("dest") / "Pemblor";
  auto reply = migrate(root_ / "dest");
  ASSERT_OK(reply);
  EXPECT_EQ(*reply, target.string());
  EXPECT_EQ(data_directory(*state_), target.string());
  EXPECT_FALSE(scope());
  // Even without an account the slot holds an open store, the placeholder, so it has to be
  // reopened from the new home.
  EXPECT_EQ(slot_folder(), target / "session-locked");
  EXPECT_EQ(privacy_emits_, 0);  // no space, no privacy status
}

TEST_F(MigrateTest, RefusalsLeaveTheOldHomeInUse) {
  const fs::path taken = picked_folder("taken") / "Pemblor";
  // Not a real database: the file's presence under this name is enough for the target to count as
  // taken.
  write_file(taken / "velmora.db", "x");
  // The effects of arrange() pile up, because the rows share one home. The link of the last row
  // stays in it and would stop any later copy, so a row that must get past copying has to stand
  // before it.
  const struct {
    std::string name;
    std::function<void()> arrange;
    fs::path picked;
    std::string text;
  } cases[] = {
      {"recording", [this] { services_.ensure_no_recording_active = [] {
         return std::expected<void, std::string>(std::unexpected(std::string("录音进行中")));
       }; },
       root_ / "dest", "录音进行中"},
      {"missing folder", [] {}, root_ / "missing", "请选择一个已存在且可写入的文件夹"},
      {"inside the home", [this] { fs::create_directories(home_ / "inner"); }, home_ / "inner",
       "新位置不能放在当前数据目录内部"},
      {"target holds data", [] {}, root_ / "taken",
       "该位置已有Pemblor数据：" + taken.string() + "\n请选择其他文件夹。"},
      {"copy meets a link", [this] { fs::create_symlink(root_ / "elsewhere", home_ / "link"); }, root_ / "dest",
       "更改保存位置失败，仍使用原目录：数据目录包含不支持的链接或特殊文件，已停止更改位置"},
  };
  mount_with_todo("alice");
  fs::create_directories(root_ / "dest");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto reply = migrate(c.picked);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), c.text);
    // Also the precondition of the next row, which relies on the account being mounted again.
    expect_old_home_in_use("alice");
    EXPECT_FALSE(fs::exists(root_ / "dest" / "Pemblor"));
    EXPECT_FALSE(fs::exists(root_ / "dest" / ".pemblor-moving"));
    // Empties the check set by the first row; otherwise the later rows would be refused for a
    // recording before reaching their own reason.
    services_.ensure_no_recording_active = nullptr;
  }
}

TEST_F(MigrateTest, FailedSafetyCopyMovesNothingAndKeepsTheAccountMounted) {
  mount_with_todo("alice");
  // A plain file where the backups folder belongs makes the safety copy fail. That copy comes
  // before the move, so the target must not even be created.
  write_file(profile(home_, "alice") / "backups", "not a folder");
  auto reply = migrate(picked_folder("dest"));
  ASSERT_FALSE(reply);
  EXPECT_TRUE(reply.error().starts_with("更改位置前安全备份失败：")) << reply.error();
  EXPECT_EQ(slot_folder(), profile(home_, "alice"));
  EXPECT_EQ(mounted_todo_count(), 1u);
  EXPECT_FALSE(fs::exists(root_ / "dest" / "Pemblor"));
}

TEST_F(MigrateTest, ASpaceThatFailsItsCheckKeepsTheOldHomeAndSaysThatReopeningFailed) {
  mount_with_todo("alice");
  // Without its owner mark the space fails the check during the move and again when the old home
  // is reopened. That is why the expected text carries the same reason twice.
  fs::remove(profile(home_, "alice") / ".owner");
  auto reply = migrate(picked_folder("dest"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(),
            "更改保存位置失败，仍使用原目录：账号数据归属标识缺失，已停止加载以保护数据"
            "。已尝试继续使用原位置，但未能重新打开数据：账号数据归属标识缺失，已停止加载以保护数据");
  EXPECT_EQ(data_directory(*state_), home_.string());
  EXPECT_FALSE(fs::exists(root_ / "dest" / "Pemblor"));
  // The placeholder stays: no space is mounted, writes are refused.
  EXPECT_FALSE(scope());
  EXPECT_EQ(storage::lock_store_for_write(state_->account_slot()).error(), storage::kAccountDataLockedText);
  // Refusing to mount must not cost data: the database stays where it was, merely out of use.
  EXPECT_TRUE(fs::exists(profile(home_, "alice") / "velmora.db"));
}

}  // namespace
}  // namespace velmora::data_home_commands
