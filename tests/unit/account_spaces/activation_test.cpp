/*
 * Drives the activation of account data against real folders and databases: mounting an account's
 * space, returning to the placeholder, claiming legacy data, recovering from corruption and the QA
 * variants. Each test begins with the placeholder store mounted in the account slot, as when
 * nobody is signed in. Tests set up a situation by writing marker files or replacing service
 * callbacks, call activate, then check the reply, the mounted scope and the files left on disk.
 * The reply's status and the mounted scope are checked separately, because a successful reply may
 * still mount nothing.
 */
#include "account_spaces/activation.hpp"
#include "account_spaces/database_repair.hpp"
#include "account_spaces/mounting.hpp"
#include "backup/pending_restore.hpp"
#include "storage/database/profile_id.hpp"
#include "storage/database/store_access.hpp"
#include "tests/unit/account_spaces/space_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::account_spaces {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// The id is captured by value, so the callback stays valid after this call returns.
SignedInAccountId signed_in(std::string id) {
  return [id] { return std::expected<std::string, std::string>(id); };
}

class ActivationTest : public testing::SpaceTest {
 protected:
  // Mounts the placeholder by hand: its store and folder go into the slot while the scope stays
  // empty, which is what the tests read as locked.
  void SetUp() override {
    SpaceTest::SetUp();
    home_ = root_ / "home";
    fs::create_directories(home_);
    state_ = std::make_unique<app_state::AppState>(root_ / "app", home_);
    services_.keychain = keychain_;
    services_.session_locked_folder = home_ / "session-locked";
    services_.qa_build = false;
    auto placeholder = storage::open_database(services_.session_locked_folder, velmora::backup::restore_rollback(*keychain_));
    ASSERT_OK(placeholder);
    // The lock is held until the end of SetUp and must be gone before a test calls activate or
    // scope, which use the same slot.
    auto slot = state_->account_slot().lock();
    (*slot)->store = std::move(*placeholder);
    (*slot)->folder = services_.session_locked_folder;
  }

  std::expected<AccountDataActivation, std::string> activate(const std::string& account) {
    return activate_account_data(*state_, services_, std::nullopt, signed_in(account));
  }
  // Copies the value out while the temporary lock lasts, so the result stays usable after the slot
  // changes.
  std::optional<std::string> scope() { return (*state_->account_slot().lock())->scope; }
  fs::path folder() { return (*state_->account_slot().lock())->folder; }
  // The folder is named by the derived profile id, not by the account name.
  fs::path profile(const std::string& account) { return home_ / "profiles" / storage::profile_id(account); }

  fs::path home_;
  std::unique_ptr<app_state::AppState> state_;
  AccountSpaceServices services_;
};

TEST_F(ActivationTest, ActivatesAFreshSpaceAndDeactivatesBackToThePlaceholder) {
  // Before activation the scope is an error with the locked text, the same answer expected again
  // after deactivation.
  EXPECT_EQ(account_data_scope(*state_).error(), storage::kAccountDataLockedText);
  auto reply = activate("alice");
  ASSERT_OK(reply);
  EXPECT_EQ(activation_json(*reply).dump(),
            R"({"status":"ready","todoCount":0,"noteCount":0,"attachmentCount":0})");
  const auto id = storage::profile_id("alice");
  EXPECT_EQ(account_data_scope(*state_).value(), id);
  EXPECT_EQ(folder(), profile("alice"));
  // The space records its owner as the profile id, which a later opening compares; the next test
  // relies on that.
  EXPECT_EQ(read_file(profile("alice") / ".owner"), id);

  ASSERT_OK(deactivate_account_data(*state_, services_));
  EXPECT_FALSE(scope());
  EXPECT_EQ(folder(), services_.session_locked_folder);
  EXPECT_EQ(account_data_scope(*state_).error(), storage::kAccountDataLockedText);
}

// The row is written through a separate connection after mounting, so a count of 1 also shows that
// the second activation counts afresh instead of repeating its first answer of 0.
TEST_F(ActivationTest, AlreadyMountedSpaceIsNotReopened) {
  ASSERT_OK(activate("alice"));
  testing::run_sql(profile("alice") / "velmora.db", testing::kInsertTodoSql);
  // Had the space been reopened, the missing owner would stop it.
  fs::remove(profile("alice") / ".owner");
  auto reply = activate("alice");
  ASSERT_OK(reply);
  EXPECT_EQ(reply->counts.todo_count, 1u);
}

TEST_F(ActivationTest, LegacyDataWithUserDataWaitsForItsClaim) {
  make_database(home_, /*with_todo=*/true);
  auto reply = activate("alice");
  ASSERT_OK(reply);
  EXPECT_EQ(reply->status, ActivationStatus::ClaimRequired);
  EXPECT_EQ(reply->counts.todo_count, 1u);
  EXPECT_FALSE(scope());
  EXPECT_FALSE(fs::exists(home_ / "profiles"));
}

TEST_F(ActivationTest, ClaimInProgressByAnotherAccount) {
  make_database(home_, /*with_todo=*/true);
  // The claim names alice and ends in a line feed, which does not stop it from being recognised as
  // hers.
  write_file(home_ / ".legacy-data-claim", storage::profile_id("alice") + "\n");
  auto bob = activate("bob");
  ASSERT_OK(bob);
  EXPECT_EQ(bob->status, ActivationStatus::Ready);
  EXPECT_EQ(scope(), storage::profile_id("bob"));

  auto alice = activate("alice");
  ASSERT_OK(alice);
  EXPECT_EQ(alice->status, ActivationStatus::ClaimRequired);
  EXPECT_EQ(scope(), storage::profile_id("bob"));  // nothing mounted for the claim
}

// The space is made directly and marked as having taken the legacy data, which imitates a claim
// that stopped before its owner record was written.
TEST_F(ActivationTest, ClaimedSpaceCompletesTheOwnerRecord) {
  ASSERT_OK(create_account_profile(home_, storage::profile_id("alice"), *keychain_));
  write_file(profile("alice") / ".claimed-legacy", "1");
  // A claim naming bob contradicts alice's marked space, so activation fails and must not write an
  // owner record.
  write_file(home_ / ".legacy-data-claim", storage::profile_id("bob"));
  EXPECT_EQ(activate("alice").error(), kLegacyOwnerConflictText);
  EXPECT_FALSE(fs::exists(home_ / ".legacy-data-owner"));

  // With the claim naming alice, activation finishes the job: the owner record appears and the
  // claim file goes.
  write_file(home_ / ".legacy-data-claim", storage::profile_id("alice"));
  auto reply = activate("alice");
  ASSERT_OK(reply);
  EXPECT_EQ(read_file(home_ / ".legacy-data-owner"), storage::profile_id("alice"));
  EXPECT_FALSE(fs::exists(home_ / ".legacy-data-claim"));
}

TEST_F(ActivationTest, CorruptSpaceIsRecoveredFromABackupOrBlocked) {
  // Activating once creates a valid space with its owner record, and deactivating releases the
  // database before its file is overwritten.
  ASSERT_OK(activate("alice"));
  ASSERT_OK(deactivate_account_data(*state_, services_));
  const auto space = profile("alice");
  make_database_file(space / "backups" / "velmora-20250101-000000-000.db", /*with_todo=*/true);
  // 8192 bytes of "x" have no SQLite header, so the file cannot be opened as a database. The -wal
  // and -shm files go too, so that no pages of the old database remain beside it.
  write_file(space / "velmora.db", std::string(8192, 'x'));
  fs::remove(space / "velmora.db-wal");
  fs::remove(space / "velmora.db-shm");

  auto restored = activate("alice");
  ASSERT_OK(restored);
  EXPECT_EQ(restored->counts.todo_count, 1u);
  ASSERT_OK(deactivate_account_data(*state_, services_));

  // Without backups the same damage cannot be undone, which leads to the blocked path.
  fs::remove_all(space / "backups");
  write_file(space / "velmora.db", std::string(8192, 'x'));
  fs::remove(space / "velmora.db-wal");
  fs::remove(space / "velmora.db-shm");
  // The first attempt reports the reset and leaves a marker; the next one stops at that marker
  // with a different text, and nothing is mounted.
  EXPECT_EQ(activate("alice").error(), kResetAfterCorruptionText);
  EXPECT_TRUE(fs::exists(space / ".recovery-required"));
  EXPECT_FALSE(scope());
  EXPECT_EQ(activate("alice").error(), kRecoveryRequiredText);
  // Two entries in all, after two rounds of damage and one refused attempt.
  EXPECT_EQ(std::distance(fs::directory_iterator(space / "recovery"), fs::directory_iterator()), 2);
}

TEST_F(ActivationTest, RecordingBlocksAndQaSubjectIsRefusedInReleaseBuilds) {
  // SetUp leaves qa_build false, so passing a subject is an error even with a signed-in account.
  EXPECT_EQ(activate_account_data(*state_, services_, std::string(""), signed_in("alice")).error(),
            kQaSubjectRefusedText);
  // The callback's own text must come back unchanged from both activation and deactivation.
  services_.ensure_no_recording_active = [] {
    return std::expected<void, std::string>(std::unexpected(std::string("请先结束并保存正在进行的录音")));
  };
  EXPECT_EQ(activate("alice").error(), "请先结束并保存正在进行的录音");
  EXPECT_EQ(deactivate_account_data(*state_, services_).error(), "请先结束并保存正在进行的录音");
}

TEST_F(ActivationTest, QaBuildNamesTheSpaceBySubjectAndIsAlwaysReady) {
  services_.qa_build = true;
  make_database(home_, /*with_todo=*/true);
  auto reply = activate_account_data(*state_, services_, std::string(" tester "), signed_in("ignored"));
  ASSERT_OK(reply);
  // QA spaces take part in the legacy claim like any other; with no claim they are offered it.
  EXPECT_EQ(reply->status, ActivationStatus::ClaimRequired);
  // An owner record naming someone else settles the legacy data, so the same subject is no longer
  // offered it and its space is mounted.
  write_file(home_ / ".legacy-data-owner", storage::profile_id("someone"));
  reply = activate_account_data(*state_, services_, std::string("tester"), signed_in("ignored"));
  ASSERT_OK(reply);
  EXPECT_EQ(reply->status, ActivationStatus::Ready);
  // The scope comes from the subject with the "qa:" prefix; the signed-in id plays no part.
  EXPECT_EQ(scope(), storage::profile_id("qa:tester"));
}

TEST_F(ActivationTest, QaDataWaitingToBeMergedIsOffered) {
  // Stands in for the search for QA data and reports three notes, which the reply must carry as
  // its counts.
  services_.locate_qa_legacy_data = [](const fs::path&) {
    storage::UserDataCounts counts;
    counts.note_count = 3;
    counts.has_user_data = true;
    return std::expected<std::optional<storage::UserDataCounts>, std::string>(counts);
  };
  auto reply = activate("alice");
  ASSERT_OK(reply);
  EXPECT_EQ(reply->status, ActivationStatus::QaMigrationRequired);
  EXPECT_EQ(reply->counts.note_count, 3u);
  // The callback still reports data, so the change to Ready comes from this marker alone, and the
  // status query sees it without another activation.
  write_file(profile("alice") / ".qa-data-migrated", "1");
  EXPECT_EQ(account_data_status(*state_, services_)->status, ActivationStatus::Ready);
}

}  // namespace
}  // namespace velmora::account_spaces
