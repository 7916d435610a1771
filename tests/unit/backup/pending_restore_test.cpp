/*
 * Exercises the rollback of a restore that was cut short, which runs as part of opening the
 * database. The fixture builds a data folder in its state after the restore, next to a record
 * folder with the earlier state. A test then writes a marker holding a journal and calls
 * open_database with the restore_rollback hook. A good journal must bring the earlier state back
 * and remove the marker; a refused one must leave data and marker untouched. The last tests check
 * the journal's text form and the rule for where a checkpoint may lie, without the fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "backup/migration_journal.hpp"
#include "backup/pending_restore.hpp"
#include "privacy/private_envelope.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/schema.hpp"
#include "tests/unit/database/database_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::backup {
namespace {

using namespace storage;

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a comparison with expected text fails without an
// exception.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the text is on file when
  // the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

// A data folder in the middle of a restore: the record folder holds the database as it was
// ("before") and the saved device file; the live database and device files are already replaced.
class PendingRestore : public testing::TempFolderTest {
 protected:
  // The order matters: "before" must be written and copied into the record before "after" replaces
  // it in the live database.
  void SetUp() override {
    TempFolderTest::SetUp();
    data_ = root_ / "space";
    record_ = data_ / "restore-records" / "恢复前_20260302_140305_127";
    set_state("before");
    fs::create_directories(record_);
    fs::copy_file(data_ / "velmora.db", record_ / "velmora.db");
    set_state("after");

    write_file(record_ / "external-0", "original settings");
    write_file(root_ / "device" / "settings.json", "restored settings");
    write_file(root_ / "device" / "added.json", "file the restore added");
  }

  void set_state(const std::string& value) {
    auto store = open_database(data_, restore_rollback(keychain_));
    ASSERT_OK(store);
    ASSERT_OK(set_app_meta(*store, "state", value));
    // The copy in SetUp takes velmora.db alone. Without the checkpoint the new value could still
    // be in the write-ahead log and be missing from the record.
    ASSERT_OK(checkpoint_wal(*store));
  }

  std::string live_state() {
    // The file is opened directly because open_database would act on a pending marker and change
    // the very state being read.
    auto db = Connection::open(data_ / "velmora.db", Connection::Mode::ReadWrite);
    EXPECT_OK(db);
    return testing::text_of(*db, "SELECT value FROM app_meta WHERE key = 'state'");
  }

  // The first change has a saved original to put back. The second has none, meaning that the file
  // did not exist before the restore, so rolling back deletes it. The staged files are never
  // created here, and the rollback has to work without them.
  Journal journal(fs::path checkpoint) {
    return Journal{std::move(checkpoint),
                   {FileChange{root_ / "device" / "settings.json", record_ / "external-0", root_ / "staged-0"},
                    FileChange{root_ / "device" / "added.json", std::nullopt, root_ / "staged-1"}}};
  }

  void mark_pending(const Journal& j) {
    // The marker is sealed with the fixture's keychain, and the rollback must be given the same
    // one to read it.
    auto saved = save_migration_journal(keychain_, data_ / kPendingRestoreMarker, j);
    ASSERT_OK(saved);
  }

  fs::path data_;
  fs::path record_;
};

TEST_F(PendingRestore, OpenRollsTheRestoreBackThenOpensNormally) {
  mark_pending(journal(record_));

  auto store = open_database(data_, restore_rollback(keychain_));
  ASSERT_OK(store);
  EXPECT_EQ(get_app_meta(*store, "state").value(), std::optional<std::string>("before"));
  EXPECT_EQ(get_app_meta(*store, "schema_version").value(), std::optional<std::string>("17"));
  EXPECT_EQ(read_file(root_ / "device" / "settings.json"), "original settings");
  EXPECT_FALSE(fs::exists(root_ / "device" / "added.json"));
  EXPECT_FALSE(fs::exists(data_ / kPendingRestoreMarker));
  EXPECT_TRUE(fs::exists(record_ / "velmora.db"));  // the record stays
  // No temporary sibling is left beside the restored file.
  EXPECT_EQ(testing::files_in(root_ / "device"), std::vector<fs::path>{"settings.json"});
}

TEST_F(PendingRestore, EmptyChangeListStillRestoresTheDatabase) {
  // An empty list means that no device files changed, not that there is nothing to undo: the
  // database still comes back from the record.
  mark_pending(Journal{record_, {}});
  auto store = open_database(data_, restore_rollback(keychain_));
  ASSERT_OK(store);
  EXPECT_EQ(get_app_meta(*store, "state").value(), std::optional<std::string>("before"));
  EXPECT_FALSE(fs::exists(data_ / kPendingRestoreMarker));
}

TEST_F(PendingRestore, RefusalsLeaveEverythingAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string message;  // empty: any InvalidBackup text
  };
  const Case cases[] = {
      {"checkpoint outside restore-records", [&] { mark_pending(journal(root_ / "elsewhere" / "record")); },
       "备份文件无效：恢复记录位置无效，请保留原数据并联系支持"},
      {"checkpoint in a sub-folder of restore-records",
       [&] { mark_pending(journal(data_ / "restore-records" / "a" / "record")); },
       "备份文件无效：恢复记录位置无效，请保留原数据并联系支持"},
      {"checkpoint that climbs out", [&] { mark_pending(journal(data_ / "restore-records" / "..")); },
       "备份文件无效：恢复记录位置无效，请保留原数据并联系支持"},
      // A plain JSON journal is not trusted: only a sealed one may direct the rollback.
      {"unsealed journal",
       [&] { write_file(data_ / kPendingRestoreMarker, *serialize_journal(journal(record_))); }, ""},
      {"journal sealed for something else",
       [&] {
         // This seal is made with the right keychain but bound to "note-1", so it must fail on
         // what it was sealed for, not on its key.
         write_file(data_ / kPendingRestoreMarker,
                    *privacy::seal_private_text(keychain_, *serialize_journal(journal(record_)), "note-1"));
       },
       "备份文件无效：隐私数据校验失败，原内容不会被覆盖"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the marker of the case before has to go first.
    fs::remove(data_ / kPendingRestoreMarker);
    c.prepare();
    // Kept as raw bytes, to prove below that a refused open does not rewrite the marker.
    const std::string marker = read_file(data_ / kPendingRestoreMarker);

    auto store = open_database(data_, restore_rollback(keychain_));
    // The open fails as a whole; the half-restored data is not handed out as a usable store.
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind, StorageErrorKind::InvalidBackup);
    if (!c.message.empty()) {
      EXPECT_EQ(storage_error_message(store.error()), c.message);
    }
    EXPECT_EQ(read_file(data_ / kPendingRestoreMarker), marker);
    EXPECT_EQ(read_file(root_ / "device" / "settings.json"), "restored settings");
    EXPECT_TRUE(fs::exists(root_ / "device" / "added.json"));
    EXPECT_EQ(live_state(), "after");
  }
}

TEST_F(PendingRestore, ARecordWithoutItsDatabaseNeverEmptiesTheLiveOne) {
  fs::remove(record_ / "velmora.db");
  mark_pending(journal(record_));
  auto store = open_database(data_, restore_rollback(keychain_));
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind, StorageErrorKind::InvalidBackup);
  // Opening a missing source in a mode that creates files would leave an empty database here,
  // which the rollback could then copy over the live one.
  EXPECT_FALSE(fs::exists(record_ / "velmora.db"));
  EXPECT_TRUE(fs::exists(data_ / kPendingRestoreMarker));
  EXPECT_EQ(live_state(), "after");

  // Once the copy is back, the next open finishes the rollback.
  fs::copy_file(data_ / "velmora.db", record_ / "velmora.db");
  // The copy was taken from the live file and holds "after", so this shows only that the kept
  // marker lets the rollback be tried again.
  ASSERT_OK(open_database(data_, restore_rollback(keychain_)));
  EXPECT_FALSE(fs::exists(data_ / kPendingRestoreMarker));
}

TEST(MigrationJournal, SerialisesWithKeysInOrderAndReadsBack) {
  const Journal journal{"/d/restore-records/r", {FileChange{"/t", "/d/restore-records/r/external-0", std::nullopt}}};
  const auto text = serialize_journal(journal);
  ASSERT_OK(text);
  // The text is fixed to the byte: keys in this order, and an absent path written as null.
  EXPECT_EQ(*text,
            R"({"checkpoint":"/d/restore-records/r","changes":[{"target":"/t","before":"/d/restore-records/r/external-0","after":null}]})");
  auto back = parse_journal(*text);
  ASSERT_OK(back);
  EXPECT_EQ(back->checkpoint, journal.checkpoint);
  ASSERT_EQ(back->changes.size(), 1u);
  EXPECT_EQ(back->changes[0].before, journal.changes[0].before);
  EXPECT_FALSE(back->changes[0].after);

  EXPECT_FALSE(parse_journal(R"({"checkpoint":"/x"})"));
  // A null must be written out: leaving out "after" is an error, while an unknown extra key is
  // ignored.
  EXPECT_FALSE(parse_journal(R"({"checkpoint":"/x","changes":[{"target":"/t","before":null}]})"));
  EXPECT_FALSE(parse_journal(R"({"checkpoint":7,"changes":[]})"));
  EXPECT_OK(parse_journal(R"({"checkpoint":"/x","changes":[],"extra":1})"));
}

TEST(CheckpointLocation, ComparedComponentByComponent) {
  const fs::path data = "/home/u/space";
  // The checkpoint must be exactly one level below restore-records. A trailing slash on the data
  // folder makes no difference, but a path with ".." is refused even where it would lead back to a
  // valid place.
  EXPECT_TRUE(checkpoint_in_restore_records("/home/u/space/restore-records/r1", data));
  EXPECT_TRUE(checkpoint_in_restore_records("/home/u/space/restore-records/r1", "/home/u/space/"));
  EXPECT_FALSE(checkpoint_in_restore_records("/home/u/space/restore-records", data));
  EXPECT_FALSE(checkpoint_in_restore_records("/home/u/space/restore-records/../restore-records/r1", data));
  EXPECT_FALSE(checkpoint_in_restore_records("/home/u/other/restore-records/r1", data));
  EXPECT_FALSE(checkpoint_in_restore_records("r1", data));
  EXPECT_FALSE(checkpoint_in_restore_records("", data));
}

}  // namespace
}  // namespace velmora::backup
