/*
 * Runs store_snapshot against a real SQLite store: a test builds a snapshot, saves it through the
 * fixture, then reads the tables, the lock configuration or the files on disk to see what the save
 * did. The lock configuration exists twice, as a row in app_meta and as text in
 * store().privacy.lock_config_json, and a save has to keep the two in step, also when it fails.
 * PrivacyHooks take the place of a running privacy lock, so each test decides which notes are
 * unlocked, which edit tokens count and how text is sealed. The group parser is tested alone,
 * without a store.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backup/database_backups.hpp"
#include "storage/save/note_library_groups.hpp"
#include "storage/save/snapshot_writer.hpp"
#include "tests/unit/save/save_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::save::testing {
namespace {

namespace fs = std::filesystem;
using storage::testing::int_of;
using storage::testing::text_of;
using backup::list_database_backups;
using privacy::no_privacy_lock;
using privacy::PrivacyHooks;

class SnapshotWriter : public SaveTest {
 protected:
  // The default hooks cannot seal anything, so a save that has to seal a note needs hooks of its
  // own.
  StorageResult<void> save(const snap::AppSnapshot& s, const PrivacyHooks& hooks = no_privacy_lock()) {
    return store_snapshot(store(), s, hooks);
  }
  // Sets the row and the copy in memory together, so a test starts with both holding the same
  // text. The JSON is pasted between single quotes in the SQL and must not contain one itself.
  void protect(const std::string& config_json) {
    ASSERT_OK(store().connection.exec("INSERT OR REPLACE INTO app_meta VALUES('privacy-lock-v1','" + config_json +
                                        "')"));
    store().privacy.lock_config_json = config_json;
  }
};

TEST_F(SnapshotWriter, AFailureInTheMiddleOfTheWriteLeavesNothingOfTheSnapshot) {
  protect(R"({"verifier":"v","protected":["gone"]})");
  ASSERT_OK(save(sample_snapshot()));
  // The baseline is taken after the first save, so it includes whatever that save made of the lock
  // configuration.
  const std::string before = dump();
  const auto config_before = store().privacy.lock_config_json;

  // A new snapshot that changes every table, then fails on a to-do after the categories, the tags
  // and earlier to-dos have been written.
  auto s = sample_snapshot();
  s.categories = {category("l2", 1), category("n2", 0, "other")};
  s.tags = {tag("g9", "new")};
  s.todos = {todo("a", "l2", {"g9"}), todo("boom", "l2"), todo("c", "l2")};
  s.settings = {{"activeCategoryId", "l2"}};
  // RAISE(ABORT) undoes only the failing statement and leaves the transaction open. The rows
  // written before 'boom' disappear only if the save itself rolls back. Being TEMP, the trigger
  // belongs to this connection and adds nothing to the database file.
  ASSERT_OK(store().connection.exec(
      "CREATE TEMP TRIGGER fail_midway BEFORE INSERT ON todos WHEN NEW.id='boom'"
      " BEGIN SELECT RAISE(ABORT, 'injected'); END"));
  const auto failed = save(s);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, StorageErrorKind::Database);
  EXPECT_EQ(dump(), before);
  // A save that replaced the copy in memory before its commit would leave it ahead of the restored
  // row.
  EXPECT_EQ(store().privacy.lock_config_json, config_before);
}

TEST_F(SnapshotWriter, ProtectedNotesAreNeverWrittenInTheClear) {
  // allNotes protects n1 although no list names it. Once the note is sealed, the configuration has
  // to list it by its id, which is checked below.
  protect(R"({"verifier":"v","allNotes":true})");
  auto s = sample_snapshot();
  const auto refused = save(s);  // n1 is new and must be sealed; there is no privacy lock running
  ASSERT_FALSE(refused);
  EXPECT_EQ(storage_error_message(refused.error()), "导入数据无效：隐私加密服务不可用");
  // The refusal leaves no row for the note at all, not one with its text missing.
  EXPECT_EQ(int_of(store().connection, "SELECT COUNT(*) FROM categories WHERE id='n1'"), 0);

  PrivacyHooks sealing = no_privacy_lock();
  // The fake seal keeps the id and the plain text readable behind the prefix, so the stored value
  // shows which note was sealed and with what text.
  sealing.seal_private_text = [](const std::string& content, const std::string& id)
      -> std::expected<std::string, std::string> { return "pemblor-private-v1:" + id + ":" + content; };
  ASSERT_OK(save(s, sealing));
  EXPECT_EQ(text_of(store().connection, "SELECT content FROM categories WHERE id='n1'"),
            "pemblor-private-v1:n1:note text");
  EXPECT_NE(store().privacy.lock_config_json->find(R"("protected":["n1"])"), std::string::npos);
  // Adding n1 rewrites the configuration, and the verifier must come through that unchanged.
  EXPECT_NE(store().privacy.lock_config_json->find(R"("verifier":"v")"), std::string::npos);

  // Later saves of the locked note (no edit token) keep the stored title, text and tags; its
  // position follows the snapshot. Left out, it stays.
  s.categories[1].content = "changed";
  s.categories[1].title = "changed";
  s.categories[1].sort_order = 5;
  ASSERT_OK(save(s, sealing));
  auto& c = store().connection;
  EXPECT_EQ(text_of(c, "SELECT content || '|' || title || '|' || sort_order FROM categories WHERE id='n1'"),
            "pemblor-private-v1:n1:note text|便签 n1|5");
  // n1 is the last category of the sample, so this takes it out of the snapshot. While the note is
  // locked, its absence is not read as a deletion; with note_unlocked answering true it is, as
  // DeletingAProtectedNoteDropsItFromTheConfiguration shows.
  s.categories.pop_back();
  ASSERT_OK(save(s, sealing));
  EXPECT_EQ(text_of(c, "SELECT content FROM categories WHERE id='n1'"), "pemblor-private-v1:n1:note text");

  // With a good edit token the new text is sealed.
  sealing.note_unlocked = [](const std::string&) { return true; };
  sealing.edit_token_valid = [](const std::string&, const std::string& token) { return token == "tok"; };
  s = sample_snapshot();
  s.categories[1].content = "edited";
  // An edit of an unlocked note counts only if its time is not before the stored one, so this edit
  // brings its own date. The next test covers that rule.
  s.categories[1].updated_at = "2026-02-01T00:00:00.000Z";
  s.categories[1].privacy_edit_token = "tok";
  ASSERT_OK(save(s, sealing));
  EXPECT_EQ(text_of(c, "SELECT content FROM categories WHERE id='n1'"), "pemblor-private-v1:n1:edited");
}

// The web UI sends UTC times while the stored note may carry a local offset: an edit eight hours
// "behind" in text but later as an instant is accepted, one that is earlier as an instant is not.
TEST_F(SnapshotWriter, EditsOfUnlockedNotesAreOrderedByInstantNotByText) {
  protect(R"({"verifier":"v","protected":["n1"]})");
  auto& c = store().connection;
  // The row is inserted directly, already sealed. Its time, 11:04:05+08:00, is 03:04:05 UTC, and
  // the cases below lie on and around that instant.
  ASSERT_OK(c.exec(
      "INSERT INTO categories(id,title,kind,sort_order,content,created_at,updated_at,is_floating,float_width,"
      "float_height,is_float_pinned,is_archived) VALUES ('n1','t',0,0,'pemblor-private-v1:old','c',"
      "'2026-01-02T11:04:05+08:00',0,1,1,0,0)"));
  PrivacyHooks unlocked = no_privacy_lock();
  unlocked.note_unlocked = [](const std::string&) { return true; };
  unlocked.edit_token_valid = [](const std::string&, const std::string& token) { return token == "tok"; };
  unlocked.seal_private_text = [](const std::string& content, const std::string&)
      -> std::expected<std::string, std::string> { return "pemblor-private-v1:" + content; };

  // As text, all three incoming times sort before the stored one, because the hour starts with 0
  // and not 1. A comparison of strings would therefore refuse every edit here, including the two
  // that must be accepted.
  const struct {
    const char* updated_at;
    const char* stored_after;
  } cases[] = {
      {"2026-01-02T03:04:05.000Z", "pemblor-private-v1:edit"},  // the same instant
      {"2026-01-02T03:04:06Z", "pemblor-private-v1:edit"},      // later; earlier as text
      {"2026-01-02T03:04:04.999Z", "pemblor-private-v1:old"},   // earlier
  };
  for (const auto& x : cases) {
    SCOPED_TRACE(x.updated_at);
    // An accepted edit changes the row, so each case first puts the sealed text and the stored
    // time back.
    ASSERT_OK(c.exec("UPDATE categories SET content='pemblor-private-v1:old',"
                       "updated_at='2026-01-02T11:04:05+08:00' WHERE id='n1'"));
    auto s = sample_snapshot();
    s.categories[1].content = "edit";
    s.categories[1].updated_at = x.updated_at;
    s.categories[1].privacy_edit_token = "tok";
    // An edit that comes too early is no error: the save succeeds and the stored text stays.
    ASSERT_OK(save(s, unlocked));
    EXPECT_EQ(text_of(c, "SELECT content FROM categories WHERE id='n1'"), x.stored_after);
  }
}

TEST_F(SnapshotWriter, TheConnectionKeepsItsSettingsAcrossSaves) {
  auto& c = store().connection;
  // Both settings belong to the connection and not to the file, so a save that changes them for
  // its own run must put them back, or every later statement on this connection would run with the
  // save's values.
  const auto cache = int_of(c, "PRAGMA cache_size");
  const auto threshold = int_of(c, "PRAGMA wal_autocheckpoint");
  ASSERT_OK(save(sample_snapshot()));
  EXPECT_EQ(int_of(c, "PRAGMA cache_size"), cache);
  EXPECT_EQ(int_of(c, "PRAGMA wal_autocheckpoint"), threshold);
  // The same must hold on the error path, so the second save is made to fail inside its
  // transaction.
  ASSERT_OK(c.exec("CREATE TEMP TRIGGER fail_tags BEFORE INSERT ON tags BEGIN SELECT RAISE(ABORT, 'x'); END"));
  auto failing = sample_snapshot();
  // The extra tag gives the save something to insert, so the trigger fires even if unchanged tags
  // are skipped.
  failing.tags.push_back(tag("g3", "new"));
  ASSERT_FALSE(save(failing));
  EXPECT_EQ(int_of(c, "PRAGMA cache_size"), cache);
  EXPECT_EQ(int_of(c, "PRAGMA wal_autocheckpoint"), threshold);
}

TEST_F(SnapshotWriter, TheCopyOfTheLogWaitsForCheckpointAfterSave) {
  auto& c = store().connection;
  ASSERT_OK(c.exec("PRAGMA wal_autocheckpoint=1"));  // any other commit copies the log
  ASSERT_OK(save(sample_snapshot()));
  // TRUNCATE copies the whole log into velmora.db and empties it. The bytes read next are then a
  // complete starting state, and a later difference can only come from a new checkpoint.
  ASSERT_OK(c.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
  const fs::path file = store().data_directory / "velmora.db";
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();

  auto s = sample_snapshot();
  s.todos[0].title = "changed";
  ASSERT_OK(save(s));
  // With a threshold of one page, an ordinary commit would have changed the file by now. Equal
  // bytes show that the save held the copy back until checkpoint_after_save.
  EXPECT_EQ(bytes(), before) << "the save's commit left the database file alone";
  checkpoint_after_save(store());
  EXPECT_NE(bytes(), before);
  EXPECT_EQ(text_of(c, "SELECT title FROM todos WHERE id='t1'"), "changed");
  // The threshold has to be the caller's own. Since 1 is not SQLite's default, a reset to the
  // default would show here.
  EXPECT_EQ(int_of(c, "PRAGMA wal_autocheckpoint"), 1);
}

TEST_F(SnapshotWriter, DeletingAProtectedNoteDropsItFromTheConfiguration) {
  // n1 stands in two lists and must leave both, while the failures count has nothing to do with
  // the note and must stay.
  protect(R"({"verifier":"v","protected":["n1"],"timelineNotes":["n1"],"failures":2})");
  ASSERT_OK(store().connection.exec(
      "INSERT INTO categories(id,title,kind,sort_order,content,created_at,updated_at,is_floating,float_width,"
      "float_height,is_float_pinned,is_archived) VALUES ('n1','t',0,0,'pemblor-private-v1:x','c','u',0,1,1,0,0)"));
  PrivacyHooks unlocked = no_privacy_lock();
  // Only for an unlocked note does a missing category mean that it was deleted.
  unlocked.note_unlocked = [](const std::string&) { return true; };
  auto s = sample_snapshot();
  s.categories.pop_back();
  ASSERT_OK(save(s, unlocked));
  const std::string stored = text_of(store().connection, "SELECT value FROM app_meta WHERE key='privacy-lock-v1'");
  // The keys that were there keep their order, and those the configuration lacked are added behind
  // them with empty values. The comparison is exact, so a change in the order of keys fails here
  // too.
  EXPECT_EQ(stored, R"({"verifier":"v","protected":[],"timelineNotes":[],"failures":2,"allNotes":false,)"
                    R"("protectedGroups":[],"inheritedGroups":{}})");
  EXPECT_EQ(store().privacy.lock_config_json, stored);
}

TEST(NoteLibraryGroups, ParsesGroupsAndTheNotesOfExistingGroups) {
  snap::AppSnapshot s;
  // A missing library, or one that is not an object, counts as not loaded. A library that is there
  // but lacks its groups or its notes is invalid, with a separate text for each.
  const struct {
    snap::Json settings;
    std::string error;
  } refusals[] = {
      {nullptr, kGroupsNotLoadedText},
      {{{"noteLibraryData", "x"}}, kGroupsNotLoadedText},
      {{{"noteLibraryData", {{"notes", snap::Json::array()}}}}, kGroupsInvalidText},
      {{{"noteLibraryData", {{"groups", snap::Json::array()}}}}, kNoteGroupsInvalidText},
  };
  for (const auto& refusal : refusals) {
    s.settings = refusal.settings;
    const auto parsed = parse_note_library_groups(s);
    ASSERT_FALSE(parsed) << refusal.settings.dump();
    EXPECT_EQ(parsed.error(), refusal.error);
  }
  // Odd entries are skipped and do not fail the parse. The groups with a numeric id or none fall
  // away and leave G. Note b names H, which is not in the list, and c names no group; the repeated
  // a adds nothing, so one pair remains.
  s.settings = snap::Json::parse(R"({"noteLibraryData":{"groups":[{"id":"G"},{"id":1},{}],
      "notes":[{"id":"a","groupId":"G"},{"id":"b","groupId":"H"},{"id":"c"},{"id":"a","groupId":"G"}]}})");
  const auto parsed = parse_note_library_groups(s);
  ASSERT_OK(parsed);
  EXPECT_EQ(parsed->groups, (std::set<std::string>{"G"}));
  EXPECT_EQ(parsed->note_groups, (std::map<std::string, std::string>{{"a", "G"}}));
}

TEST_F(SnapshotWriter, MovingANoteIntoAProtectedGroupProtectsItInTheSameSave) {
  // The library below holds G but not "gone", so the saved configuration must keep only G.
  protect(R"({"verifier":"v","protectedGroups":["G","gone"]})");
  PrivacyHooks sealing = no_privacy_lock();
  sealing.seal_private_text = [](const std::string& content, const std::string&)
      -> std::expected<std::string, std::string> { return "pemblor-private-v1:" + content; };
  auto s = sample_snapshot();
  // No list names n1; its groupId alone makes it protected. The text must be sealed in the very
  // save that brings this assignment, or it would be stored in the clear once.
  s.settings["noteLibraryData"] = snap::Json::parse(R"({"groups":[{"id":"G"}],"notes":[{"id":"n1","groupId":"G"}]})");
  ASSERT_OK(save(s, sealing));
  EXPECT_EQ(text_of(store().connection, "SELECT content FROM categories WHERE id='n1'"),
            "pemblor-private-v1:note text");
  // The note is listed as protected and also under inheritedGroups, which records the group it has
  // the protection from.
  const std::string& config = *store().privacy.lock_config_json;
  EXPECT_NE(config.find(R"("protectedGroups":["G"])"), std::string::npos) << config;
  EXPECT_NE(config.find(R"("inheritedGroups":{"n1":"G"})"), std::string::npos) << config;
  EXPECT_NE(config.find(R"("protected":["n1"])"), std::string::npos) << config;
}

TEST_F(SnapshotWriter, SavesTakeAnAutomaticCopyWhenDueAndKeepTheEightNewest) {
  ASSERT_OK(save(sample_snapshot()));
  auto listed = list_database_backups(space_).value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].automatic);
  ASSERT_OK(save(sample_snapshot()));
  EXPECT_EQ(list_database_backups(space_).value().size(), 1u);  // the newest is not six hours old

  // Nine old automatic copies and one plain copy: the next save adds one and prunes to eight.
  for (int i = 0; i < 9; ++i) {
    // Name and age run together: i = 0 gives 20200109, two days old, and i = 8 gives 20200101, ten
    // days old. The oldest copy is thus the same by name and by file time.
    const fs::path file = space_ / "backups" / ("velmora-auto-2020010" + std::to_string(9 - i) + "-000000-000.db");
    std::ofstream(file) << "x";
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * (i + 2)));
  }
  // The copy from the first save is only moments old and would keep the next one from being due.
  fs::remove(space_ / "backups" / listed[0].name);
  std::ofstream(space_ / "backups" / "velmora-before-schema-2-x.db") << "x";
  // Nine old copies and the new one make ten, so two have to go.
  ASSERT_OK(save(sample_snapshot()));
  std::size_t automatic = 0;
  const auto after = list_database_backups(space_).value();
  // Only automatic copies count towards the eight. The plain copy neither uses up a place nor is
  // pruned.
  for (const auto& backup : after) automatic += backup.automatic ? 1 : 0;
  EXPECT_EQ(automatic, 8u);
  EXPECT_TRUE(fs::exists(space_ / "backups" / "velmora-before-schema-2-x.db"));
  EXPECT_FALSE(fs::exists(space_ / "backups" / "velmora-auto-20200101-000000-000.db"));  // the oldest
}

}  // namespace
}  // namespace velmora::storage::save::testing
