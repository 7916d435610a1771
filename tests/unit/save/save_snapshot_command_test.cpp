/*
 * Runs the whole save command, not just the writer, and checks what its caller can observe: the
 * reply text, the diagnostics log, the device's copy of the startup settings and the emitted
 * events. Tests first bring an account into a known state, often with an earlier save, then run a
 * second one and compare table dumps and log lines around it. Table-driven tests rebuild the
 * fixture for each case, so no case sees data from another. Since the command takes the account
 * lock itself, run() lets go of the test's guard before each call.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "commands/app_handle.hpp"
#include "commands/arguments.hpp"
#include "platform/fake/fake_shell.hpp"
#include "storage/database/migration_journal.hpp"
#include "storage/database/store_access.hpp"
#include "startup_preferences/device_copy.hpp"
#include "storage/save/save_snapshot_command.hpp"
#include "storage/snapshot/snapshot_document.hpp"
#include "tests/unit/save/save_fixture.hpp"

namespace velmora::storage::save::testing {
namespace {

class SaveSnapshotCommand : public SaveTest {
 protected:
  // Dropping the guard first means that a test may use store() or dump() freely before a call.
  // References obtained from store() should not be used across it.
  commands::VoidResult run(const snap::AppSnapshot& s) {
    release_store();
    return save_snapshot(s, state_, commands::AppHandle{&shell_, nullptr, nullptr});
  }
  // Renames the list and moves every to-do along with it, so the snapshot stays consistent and the
  // to-dos do not point at a list that is gone.
  void store_todo_in_list(const std::string& list_id) {
    auto s = sample_snapshot();
    s.categories[0].id = list_id;
    for (auto& t : s.todos) t.category_id = list_id;
    ASSERT_TRUE(run(s));
  }
  platform::fake::FakeShell shell_;
};

// Each case prepares the space, then saves `snapshot`; the reply text and whether a failure line is
// logged are exact. A refusal leaves every table as it was.
TEST_F(SaveSnapshotCommand, RefusalsReplyWithTheirTextsAndChangeNothing) {
  snap::AppSnapshot fresh_panel;  // what a web UI that failed to load would send
  fresh_panel.categories = {category("new-list", 1)};
  // Carries generation gen-1, while its case sets the stored settings to gen-2, so the snapshot
  // counts as loaded before the restore.
  auto stale = sample_snapshot();
  stale.settings["migrationGeneration"] = "gen-1";
  // Its content has the form of sealed text, although nothing in the account marks n1 as
  // protected.
  auto envelope = sample_snapshot();
  envelope.categories[1].content = "pemblor-private-v1:abc";

  // prepare runs after the first save and before the one under test, so each case describes only
  // how the account differs from an ordinary one with to-dos.
  const struct {
    const char* name;
    std::function<void()> prepare;
    snap::AppSnapshot snapshot;
    std::string reply;  // empty: success
    bool logged;
  } cases[] = {
      {"saved", [] {}, sample_snapshot(), "", false},
      {"no space mounted", [&] { (*lock_store(*state_))->scope.reset(); }, sample_snapshot(),
       "ACCOUNT_DATA_LOCKED: 请先登录并选择当前账号的数据空间", false},
      {"restore pending", [&] { std::ofstream(space_ / kPendingRestoreMarker) << "x"; }, sample_snapshot(),
       "备份恢复尚未完成，请重启Pemblor完成自动回退，暂时不要继续编辑", false},
      {"empty panel over stored to-dos", [] {}, fresh_panel, "拒绝用未加载的空面板覆盖已有待办", true},
      {"snapshot from before a restore",
       [&] { ASSERT_TRUE(store().connection.exec(R"(UPDATE app_settings SET json='{"migrationGeneration":"gen-2"}')")); },
       stale, "导入数据无效：备份已恢复，请重新加载当前内容后再编辑", true},
      {"sealed content for a note that is not protected", [] {}, envelope,
       "导入数据无效：不能导入缺少隐私锁配置的受保护内容", true},
      {"group privacy without the note library",
       [&] { store().privacy.lock_config_json = R"({"protectedGroups":["G"]})"; }, sample_snapshot(),
       "导入数据无效：便签分组信息尚未加载，未改变隐私保护", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // run() inside leaves no guard held. The case that locks the slot on its own depends on that,
    // and its temporary guard ends with the statement.
    store_todo_in_list("l1");
    c.prepare();
    // Taken after prepare, so changes made by the case itself belong to the baseline. Clearing the
    // scope leaves the store open, which is why dump() still works in that case.
    const std::string before = dump();
    const auto lines_before = log_lines().size();
    const auto reply = run(c.snapshot);
    // Success is turned into an empty string, so one comparison covers both the outcome and the
    // exact text.
    EXPECT_EQ(reply ? std::string() : reply.error(), c.reply);
    if (!c.reply.empty()) {
      EXPECT_EQ(dump(), before);
    }
    const auto lines = log_lines();
    // An exact count: a refusal that should stay silent must not add a line, and a logged one must
    // add just one.
    ASSERT_EQ(lines.size(), lines_before + (c.logged ? 1 : 0));
    if (c.logged) {
      EXPECT_NE(lines.back().find(R"("context":{"errorKind":"storage"},"event":"storage.save_failed")"),
                std::string::npos)
          << lines.back();
    }
  }
}

TEST_F(SaveSnapshotCommand, AcceptedSavesKeepTheDevicesCopyOfTheStartupSettings) {
  const auto copy = state_->app_data_folder() / startup_preferences::kDeviceCopyName;
  auto s = sample_snapshot();
  // Two settings go in but only startHiddenToTray is expected in the device's copy; themeId is not
  // part of it.
  s.settings = {{"startHiddenToTray", true}, {"themeId", "matcha-calm"}};
  ASSERT_TRUE(run(s));
  EXPECT_EQ(startup_preferences::read_device_copy(state_->app_data_folder()), (nlohmann::json{{"startHiddenToTray", true}}));

  // A refused save changes nothing of it.
  (*lock_store(*state_))->scope.reset();
  // The opposite value, so a copy written before the refusal would show up as false.
  s.settings = {{"startHiddenToTray", false}};
  EXPECT_FALSE(run(s));
  EXPECT_EQ(startup_preferences::read_device_copy(state_->app_data_folder()), (nlohmann::json{{"startHiddenToTray", true}}));
  EXPECT_TRUE(std::filesystem::exists(copy));
}

TEST_F(SaveSnapshotCommand, LeftOutTagsAndLinksAreLoggedAsCountsOnly) {
  auto s = sample_snapshot();
  s.tags.push_back(tag("g3", "Home"));
  // The id must not reach the log. The exact context text below leaves room for a number only.
  s.todos[0].tag_ids = {"g1", "secret-tag-id"};
  // g3 is left out because "Home" repeats the name of g2 in another case. This link therefore has
  // no target either and makes the second of the two counted.
  s.todos[1].tag_ids = {"g3"};
  ASSERT_TRUE(run(s));
  const auto lines = log_lines();
  // One line for links and one for tags, in that order, and nothing about the successful save
  // itself.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(R"("context":{"count":2},"event":"storage.unknown_tag_links_skipped")"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(R"("context":{"count":1},"event":"storage.duplicate_tags_skipped")"), std::string::npos)
      << lines[1];
  ASSERT_TRUE(run(sample_snapshot()));  // nothing left out: nothing logged
  EXPECT_EQ(log_lines().size(), 2u);
}

TEST_F(SaveSnapshotCommand, AStoredListLetsAnEmptyPanelClearTheToDos) {
  store_todo_in_list("l1");
  snap::AppSnapshot s;
  // One list that the account already knows is enough to show that the page had loaded its data,
  // even beside an unknown one.
  s.categories = {category("l1", 1), category("other", 1)};
  ASSERT_TRUE(run(s));
  EXPECT_EQ(storage::testing::int_of(store().connection, "SELECT COUNT(*) FROM todos"), 0);
}

// Documents a page may send (read as the command reads its argument) against what the account
// holds. Only records that make a load return the account's own data are protected, so the
// first-run data of a new account, or of one holding only plain notes and tags, is saved.
TEST_F(SaveSnapshotCommand, DocumentsThatWouldEmptyTheAccountAreRefused) {
  // Reads the document the way the command does, so a malformed one is turned down before any save
  // starts.
  const commands::arg::Record<snap::AppSnapshot> argument{"snapshot", &snap::deserialize_app_snapshot};
  auto lists_and_notes = sample_snapshot();
  // The lists and notes stay, which is enough for the account to be protected: an empty object
  // over this state is refused although there are no to-dos to lose.
  lists_and_notes.todos.clear();
  snap::AppSnapshot plain_notes_and_tags;
  plain_notes_and_tags.notes.resize(1);
  plain_notes_and_tags.notes[0].id = "p1";
  plain_notes_and_tags.tags = {tag("g1", "work")};
  // The order matters: each reply array below is indexed by position in this list.
  const struct {
    const char* name;
    std::optional<snap::AppSnapshot> stored;
  } states[] = {
      {"a new account", std::nullopt},
      {"plain notes and tags only", plain_notes_and_tags},
      {"lists and notes without to-dos", lists_and_notes},
      {"to-dos", sample_snapshot()},
  };
  // The reply for a JSON array, whatever the account holds, because the argument fails to read
  // before the stored state is looked at.
  constexpr char kNotADocument[] =
      "invalid args `snapshot` for command `save_snapshot`: invalid type: sequence, expected struct AppSnapshot";
  constexpr char kRefused[] = "拒绝用未加载的空面板覆盖已有待办";
  const struct {
    const char* name;
    nlohmann::json document;
    // The reply per stored state, in the order above; empty: saved.
    std::array<std::string, 4> replies;
  } documents[] = {
      {"empty object", nlohmann::json::object(), {"", "", kRefused, kRefused}},
      {"empty array", nlohmann::json::array(), {kNotADocument, kNotADocument, kNotADocument, kNotADocument}},
      {"array of a string", nlohmann::json::array({"x"}), {kNotADocument, kNotADocument, kNotADocument, kNotADocument}},
      {"first-run data of a page that failed to load", snap::app_snapshot_to_json(snap::default_app_data()),
       {"", "", kRefused, kRefused}},
      {"emptying that keeps a known list", {{"categories", {{{"id", "l1"}, {"kind", 1}}}}}, {"", "", "", ""}},
  };
  for (const auto& d : documents) {
    // Each of the five documents meets each of the four states, 20 runs in all, on a fresh account
    // every time.
    for (std::size_t i = 0; i < std::size(states); ++i) {
      SCOPED_TRACE(std::string(d.name) + " over " + states[i].name);
      TearDown();
      SetUp();
      // Without a stored snapshot the account stays as SetUp made it, which is the new-account
      // state.
      if (states[i].stored) ASSERT_TRUE(run(*states[i].stored));
      const std::string before = dump();
      const commands::Payload payload = nlohmann::json{{"snapshot", d.document}};
      const std::optional<commands::CallingWindow> window;
      const commands::AppHandle app;
      auto read = argument.read({"save_snapshot", payload, window, app});
      // A failed read is wrapped as a command result, so both kinds of refusal go through the same
      // comparison.
      const auto reply = read ? run(*read) : commands::VoidResult(std::unexpected(read.error()));
      EXPECT_EQ(reply ? std::string() : reply.error(), d.replies[i]);
      if (!d.replies[i].empty()) EXPECT_EQ(dump(), before);
    }
  }
}

TEST_F(SaveSnapshotCommand, EmitsThePrivacyStatusAfterEverySaveOnlyWhileSomethingIsProtected) {
  // Without protection a successful save must emit nothing, which also leaves the event list empty
  // for the counts that follow.
  ASSERT_TRUE(run(sample_snapshot()));
  EXPECT_TRUE(shell_.events().empty());

  // Protection is set up by hand on both sides: the lock configuration in memory, and the sealed
  // note and its meta row in the database.
  store().privacy.lock_config_json = R"({"verifier":"v","idleMinutes":7,"protected":["n1"]})";
  ASSERT_TRUE(store().connection.exec(
      "UPDATE categories SET content='pemblor-private-v1:x' WHERE id='n1';"
      "INSERT INTO app_meta VALUES('privacy-lock-v1','{}')"));
  auto s = sample_snapshot();
  // The same sealed text as in the stored row, so the save brings no change to the protected note.
  s.categories[1].content = "pemblor-private-v1:x";
  ASSERT_TRUE(run(s));
  ASSERT_TRUE(run(s));  // nothing changed: emitted again
  const auto events = shell_.events();
  // Two saves under protection, two events; the first save, made before it, added none.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, "privacy-changed");
  // No target is set, so the event is not addressed to one particular window.
  EXPECT_FALSE(events[0].target);
  // Compared as text, so key order counts too. The protected note is listed by id, and nothing is
  // listed as unlocked.
  EXPECT_EQ(events[0].payload.dump(),
            R"({"allNotes":false,"blockedUntil":0,"configured":true,"epoch":0,"idleMinutes":3,)"
            R"("inheritedGroupByNote":{},"protectedGroupIds":[],"protectedIds":["n1"],"timelineNoteIds":[],)"
            R"("unlockedGroupIds":[],"unlockedIds":[]})");
}

}  // namespace
}  // namespace velmora::storage::save::testing
