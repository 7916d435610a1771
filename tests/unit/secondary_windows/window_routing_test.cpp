// The note windows' relay, closing every secondary window at sign-out, and the export window's
// flags, on the fake shell.
#include <gtest/gtest.h>

#include <algorithm>

#include "panel/window_policy_rules.hpp"
#include "platform/fake/fake_shell.hpp"
#include "secondary_windows/auxiliary_windows.hpp"
#include "secondary_windows/export_window.hpp"
#include "secondary_windows/note_windows.hpp"
#include "secondary_windows/window_table.hpp"

namespace velmora::secondary_windows {
namespace {

class WindowRoutingTest : public ::testing::Test {
 protected:
  void open(std::string label, bool visible = true) {
    platform::WindowOptions options;
    options.label = std::move(label);
    options.visible = visible;
    ASSERT_TRUE(shell.create_window(options));
  }
  commands::AppHandle app() { return commands::AppHandle{&shell}; }

  platform::fake::FakeShell shell;
  app_state::WindowPolicy policy{true, false, 400};
  NoteWindows notes;
};

TEST_F(WindowRoutingTest, NoteRequestsReachMainWithTheirNoteAndRepliesGoBackOnlyToARegisteredWindow) {
  open("main");
  open("note-7");
  notes.add("note-7", "n-7");
  const nlohmann::json request{{"id", "r1"}, {"kind", "list"}};
  ASSERT_TRUE(note_window_request(app(), &notes, "note-7", request));
  ASSERT_EQ(shell.events().size(), 1u);
  EXPECT_EQ(shell.events()[0].target, "main");
  EXPECT_EQ(shell.events()[0].payload, (nlohmann::json{{"label", "note-7"}, {"noteId", "n-7"}, {"request", request}}));

  struct Case {
    std::string caller;
    nlohmann::json request;
    const char* text;
  };
  const Case refused[] = {
      {"note-8", request, kNoteWindowGoneText},
      {"note-7", nlohmann::json{{"id", std::string(200, 'x')}}, kBadNoteRequestIdText},
      {"note-7", nlohmann::json{{"id", 5}}, kBadNoteRequestIdText},
      {"note-7", nlohmann::json::array({"r1"}), kBadNoteRequestIdText},
  };
  for (const auto& c : refused) EXPECT_EQ(note_window_request(app(), &notes, c.caller, c.request).error(), c.text);
  EXPECT_EQ(note_window_request(app(), nullptr, "note-7", request).error(), kNoteWindowGoneText);
  EXPECT_EQ(shell.events().size(), 1u) << "nothing refused reaches main";

  ASSERT_TRUE(reply_note_window(app(), &notes, "main", "note-7", nlohmann::json{{"id", "r1"}}));
  EXPECT_EQ(shell.events().back().target, "note-7");
  EXPECT_EQ(reply_note_window(app(), &notes, "note-7", "note-7", nullptr).error(), kNoteReplyFromMainOnlyText);
  EXPECT_EQ(reply_note_window(app(), &notes, "main", "note-9", nullptr).error(), kNoteWindowGoneText);
}

TEST_F(WindowRoutingTest, AtSignOutEverySecondaryWindowIsClosedOrHiddenAndItsFlagsAreCleared) {
  for (const char* label : {"main", "settings", "quick-add", "todo-editor", "export", "calendar", "calendar-controls",
                            "note-image-preview", "note-1", "note-2"}) {
    open(label);
  }
  notes.add("note-1", "a");
  policy.editor_open = policy.export_open = policy.editor_close_grace = policy.preview_open = true;
  policy.surface_shown = true;
  policy.todo_editor_payload.put(nlohmann::json{{"todoId", "t1"}});
  const auto generation = policy.surface_generation.load();

  close_auxiliary_windows(app(), policy, &notes);
  for (const char* gone : {"settings", "calendar-controls", "note-1"}) EXPECT_FALSE(shell.window_exists(gone)) << gone;
  for (const char* hidden : {"quick-add", "todo-editor", "export", "calendar", "note-image-preview", "note-2"}) {
    EXPECT_FALSE(shell.window(hidden)->visible) << hidden;
  }
  EXPECT_TRUE(shell.window("main")->visible);
  EXPECT_TRUE(notes.labels().empty());
  EXPECT_FALSE(policy.editor_open || policy.export_open || policy.editor_close_grace || policy.preview_open);
  EXPECT_FALSE(policy.surface_shown.load());
  EXPECT_EQ(policy.surface_generation.load(), generation + 1);
  EXPECT_EQ(policy.todo_editor_payload.peek(), std::nullopt) << "the next account must not see this payload";
  const auto events = shell.events();
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const auto& e) { return e.event == "todo-editor-closed" && e.target == "main"; }),
            1)
      << "the main window holds the panel open while it thinks the editor is open";
}

TEST_F(WindowRoutingTest, ClosingNoteWindowsStopsAtTheFirstOneThatCannotBeDestroyed) {
  open("note-1");
  notes.add("note-1", "a");
  notes.add("note-gone", "b");  // its window is already gone: only forgotten
  ASSERT_TRUE(close_all_note_windows(app(), &notes));
  EXPECT_TRUE(notes.labels().empty());

  open("note-3");
  notes.add("note-3", "c");
  shell.fail("destroy_window", "busy");
  EXPECT_EQ(close_all_note_windows(app(), &notes).error(), "busy");
  EXPECT_EQ(notes.labels(), std::vector<std::string>{"note-3"});
}

TEST_F(WindowRoutingTest, TheExportWindowHoldsThePanelWhileOpenAndForAWhileAfter) {
  EXPECT_EQ(show_export_window(app(), policy, [] { return std::expected<void, std::string>{}; }).error(),
            kMainMissingText);
  open("main");
  EXPECT_EQ(show_export_window(app(), policy,
                               [] { return std::expected<void, std::string>(std::unexpect, "ACCOUNT_DATA_LOCKED"); })
                .error(),
            "ACCOUNT_DATA_LOCKED");
  EXPECT_FALSE(shell.window_exists(kExportLabel));

  const auto now = panel::monotonic_now_ms();
  ASSERT_TRUE(show_export_window(app(), policy, [] { return std::expected<void, std::string>{}; }));
  EXPECT_TRUE(shell.window(kExportLabel)->visible);
  EXPECT_TRUE(shell.window(kExportLabel)->focused);
  EXPECT_TRUE(policy.export_open.load());
  EXPECT_GE(policy.reveal_hold_until.load(), now + kExportOpenHoldMs);
  EXPECT_EQ(shell.events().back().event, kExportRefreshEvent);

  ASSERT_TRUE(minimize_export_window(app()));
  EXPECT_TRUE(shell.window(kExportLabel)->minimized);
  ASSERT_TRUE(show_export_window(app(), policy, [] { return std::expected<void, std::string>{}; }));
  EXPECT_FALSE(shell.window(kExportLabel)->minimized) << "opening again brings it back";

  ASSERT_TRUE(hide_export_window(app(), policy));
  EXPECT_FALSE(shell.window_exists(kExportLabel));
  EXPECT_FALSE(policy.export_open.load());
  EXPECT_EQ(minimize_export_window(app()).error(), kExportNotReadyText);
  ASSERT_TRUE(hide_export_window(app(), policy)) << "no window: only the flag and the hold";
}

}  // namespace
}  // namespace velmora::secondary_windows
