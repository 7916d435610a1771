/*
 * Exercises how a space's database is opened when it is sound, missing, left with an unmerged log,
 * or damaged. A separate ordering test fixes how backup candidates are ranked. The fixture tests
 * lay out files under a private temporary root, call open_account_database, and read back the
 * status, the to-do count and the folders under recovery. The files must be in place before that
 * call, which decides whether to keep, restore or start empty. load_profile_database is stricter:
 * on the same damage it leaves a marker and returns an error.
 */
#include "account_spaces/backup_candidates.hpp"
#include "account_spaces/database_repair.hpp"
#include "storage/database/store_queries.hpp"
#include "tests/unit/account_spaces/space_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::account_spaces {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono;
using testing::read_file;
using testing::SpaceTest;
using testing::write_file;

TEST(BackupOrder, NameTimeThenModifiedTimeThenNone) {
  const auto modified = system_clock::from_time_t(2'000'000'000);  // 2033: later than every name below
  const auto stamped = database_backup_time("velmora-20260102-030405-678.db", modified);
  ASSERT_TRUE(stamped);
  EXPECT_LT(*stamped, modified);
  EXPECT_EQ(duration_cast<milliseconds>(stamped->time_since_epoch()).count() % 1000, 678);
  EXPECT_EQ(database_backup_time("velmora-auto-20260102-030405-678.db", modified), stamped);
  EXPECT_EQ(database_backup_time("velmora-2026-01-02.db", modified), modified);  // not the stamp form
  EXPECT_EQ(database_backup_time("mine.db", modified), modified);
  EXPECT_EQ(database_backup_time("mine.db", std::nullopt), std::nullopt);

  // The two copies stamped 20260102 share one time and go in with the auto one first, yet come out
  // with it second, so a sort that only kept input order on ties would fail here. copied.db leads
  // because its 2033 modified time beats the stamps, and the entry with no time goes last.
  std::vector<BackupCandidate> candidates = {
      {"no-time.db", std::nullopt},
      {"velmora-auto-20260102-030405-678.db", stamped},
      {"velmora-20250101-000000-000.db", database_backup_time("velmora-20250101-000000-000.db", std::nullopt)},
      {"velmora-20260102-030405-678.db", stamped},
      {"copied.db", modified},
  };
  order_backup_candidates(candidates);
  std::vector<std::string> names;
  for (const auto& c : candidates) names.push_back(c.path.string());
  EXPECT_EQ(names, (std::vector<std::string>{"copied.db", "velmora-20260102-030405-678.db",
                                             "velmora-auto-20260102-030405-678.db", "velmora-20250101-000000-000.db",
                                             "no-time.db"}));
}

class RepairTest : public SpaceTest {
 protected:
  fs::path folder() const { return root_ / "space"; }
  // SQLite can use neither file: 8192 bytes of x lack the database header, and a three-byte log is
  // shorter than a log header. Existing files at these paths are overwritten, so a test may call
  // this again to spoil the replacement.
  void damage() {
    write_file(folder() / "velmora.db", std::string(8192, 'x'));
    write_file(folder() / "velmora.db-wal", "wal");
  }
  fs::path backup(const std::string& name) const { return folder() / "backups" / name; }
  // A missing recovery folder gives an empty list. The iterator's order is unspecified, so callers
  // rely on the count or on the sole entry.
  std::vector<fs::path> quarantine_folders() const {
    std::vector<fs::path> found;
    if (fs::exists(folder() / "recovery"))
      for (const auto& e : fs::directory_iterator(folder() / "recovery")) found.push_back(e.path());
    return found;
  }
};

TEST_F(RepairTest, HealthyDatabaseIsOpenedAsItIs) {
  make_database(folder(), /*with_todo=*/true);
  auto opened = open_account_database(folder(), *keychain_);
  ASSERT_OK(opened);
  EXPECT_EQ(opened->status, DatabaseStatus::Healthy);
  EXPECT_FALSE(opened->restored_backup);
  EXPECT_FALSE(opened->quarantine);
  EXPECT_EQ(storage::has_user_data(opened->store)->todo_count, 1u);
  EXPECT_FALSE(fs::exists(folder() / "recovery"));
}

TEST_F(RepairTest, UncheckpointedLogAfterACrashIsNotTakenForDamage) {
  const auto crashed = root_ / "crashed";
  make_database(crashed);
  {
    // Copy the files while a writer still holds committed changes in the log only.
    auto writer = storage::Connection::open(crashed / "velmora.db", storage::Connection::Mode::ReadWrite);
    ASSERT_OK(writer);
    // With automatic checkpoints off, the inserted row stays in the log and does not reach
    // velmora.db.
    ASSERT_OK(writer->exec("PRAGMA wal_autocheckpoint=0"));
    ASSERT_OK(writer->exec(testing::kInsertTodoSql));
    fs::create_directories(folder());
    // The copies must be made before writer goes out of scope, because SQLite normally folds the
    // log into the database and deletes it when the last connection closes.
    fs::copy_file(crashed / "velmora.db", folder() / "velmora.db");
    fs::copy_file(crashed / "velmora.db-wal", folder() / "velmora.db-wal");
  }
  auto opened = open_account_database(folder(), *keychain_);
  ASSERT_OK(opened);
  EXPECT_EQ(opened->status, DatabaseStatus::Healthy);
  EXPECT_EQ(storage::has_user_data(opened->store)->todo_count, 1u);
}

TEST_F(RepairTest, DamagedDatabaseIsQuarantinedAndTheNewestSoundCopyRestored) {
  // Only the copy from June 2025 holds a to-do, so the count confirms which file was restored. The
  // 2026 file ranks first but fails, and the June copy comes before the January one.
  make_database_file(backup("velmora-20250101-000000-000.db"), /*with_todo=*/false);
  make_database_file(backup("velmora-auto-20250601-000000-000.db"), /*with_todo=*/true);
  write_file(backup("velmora-20260101-000000-000.db"), std::string(4096, 'y'));  // newest, fails the check
  write_file(backup("velmora-20270101-000000-000.dbx"), "not a candidate");
  damage();

  auto opened = open_account_database(folder(), *keychain_);
  ASSERT_OK(opened);
  EXPECT_EQ(opened->status, DatabaseStatus::RestoredBackup);
  EXPECT_EQ(opened->restored_backup, "velmora-auto-20250601-000000-000.db");
  EXPECT_EQ(storage::has_user_data(opened->store)->todo_count, 1u);

  const auto quarantined = quarantine_folders();
  ASSERT_EQ(quarantined.size(), 1u);
  EXPECT_EQ(opened->quarantine, quarantined[0].string());
  const auto name = quarantined[0].filename().string();
  EXPECT_TRUE(name.starts_with("corrupt-")) << name;
  // The fixed part is 24 characters and the suffix 36, so the name is 60 long; the sample date
  // only supplies a length.
  EXPECT_EQ(name.size(), std::string("corrupt-20260101-000000-").size() + 36) << name;
  EXPECT_EQ(read_file(quarantined[0] / "velmora.db"), std::string(8192, 'x'));  // never deleted
  EXPECT_EQ(read_file(quarantined[0] / "velmora.db-wal"), "wal");

  // Compared as text, so key order counts too; the path goes through dump so that its quoting
  // matches.
  const auto json = startup_health_json(startup_health_of(*opened, true)).dump();
  EXPECT_EQ(json, "{\"previousExitUnclean\":true,\"databaseStatus\":\"restored_backup\","
                  "\"recoveredBackup\":\"velmora-auto-20250601-000000-000.db\",\"quarantinedDatabase\":" +
                      nlohmann::json(quarantined[0].string()).dump() + "}");
}

TEST_F(RepairTest, ACopyWithTwoOfTheThreeCoreTablesIsAccepted) {
  make_database_file(backup("velmora-20250101-000000-000.db"), /*with_todo=*/true);
  testing::run_sql(backup("velmora-20250101-000000-000.db"), "DROP TABLE app_settings");
  damage();
  auto opened = open_account_database(folder(), *keychain_);
  ASSERT_OK(opened);
  EXPECT_EQ(opened->status, DatabaseStatus::RestoredBackup);
  EXPECT_EQ(storage::has_user_data(opened->store)->todo_count, 1u);
}

TEST_F(RepairTest, ACopyWithOneCoreTableIsNotAccepted) {
  // SQLite takes a zero-length file as an empty database, so the statement below yields a sound
  // file that is short of core tables.
  write_file(backup("velmora-20250101-000000-000.db"), "");
  testing::run_sql(backup("velmora-20250101-000000-000.db"), "CREATE TABLE todos(id TEXT)");
  damage();
  auto opened = open_account_database(folder(), *keychain_);
  ASSERT_OK(opened);
  EXPECT_EQ(opened->status, DatabaseStatus::ResetAfterCorruption);
}

TEST_F(RepairTest, NoUsableBackupBlocksTheSpaceForGood) {
  damage();
  {
    // The inner scope closes the first store before the files are damaged again.
    auto opened = open_account_database(folder(), *keychain_);
    ASSERT_OK(opened);
    EXPECT_EQ(opened->status, DatabaseStatus::ResetAfterCorruption);
    EXPECT_FALSE(opened->restored_backup);
    ASSERT_TRUE(opened->quarantine);
  }
  // As an account's space, the same damage leaves the blocking marker and refuses to load.
  damage();
  auto loaded = load_profile_database(folder(), *keychain_);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), kResetAfterCorruptionText);
  const auto marker = read_file(folder() / ".recovery-required");
  EXPECT_TRUE(marker.starts_with((folder() / "recovery" / "corrupt-").string())) << marker;
  // One folder from each call above: a second quarantine does not replace the first.
  EXPECT_EQ(quarantine_folders().size(), 2u);

  // The empty replacement is sound, yet the space stays blocked.
  EXPECT_EQ(load_profile_database(folder(), *keychain_).error(), kRecoveryRequiredText);
}

TEST_F(RepairTest, MissingDatabaseStartsEmptyAndHealthy) {
  // Neither parent folder exists yet, so opening has to create the whole path.
  auto opened = open_account_database(folder() / "new" / "deeper", *keychain_);
  ASSERT_OK(opened);
  EXPECT_EQ(opened->status, DatabaseStatus::Healthy);
  EXPECT_FALSE(storage::has_user_data(opened->store)->has_user_data);
  EXPECT_EQ(startup_health_json(startup_health_of(*opened, false)).dump(),
            "{\"previousExitUnclean\":false,\"databaseStatus\":\"healthy\",\"recoveredBackup\":null,"
            "\"quarantinedDatabase\":null}");
}

}  // namespace
}  // namespace velmora::account_spaces
