/*
 * Drives the to-do editor window through showing, updating and hiding, with a fake shell in place
 * of real windows. The editor functions take a context that ties together the shell, the shared
 * window policy and a log callback. The policy carries the payload, the open flag and the close
 * grace from one call to the next, so the tests check it alongside the shell's windows and events.
 * Showing needs the main window, because the editor is placed beside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_state/window_policy.hpp"
#include "platform/fake/fake_shell.hpp"
#include "secondary_windows/todo_editor.hpp"

namespace velmora::secondary_windows {
namespace {

using platform::Json;
using platform::Point;
using platform::Size;

class TodoEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    shell.set_screen_size({1920, 1080});
    platform::WindowOptions main;
    main.label = "main";
    // 1560 + 360 = 1920, so the panel touches the right edge of the screen and the editor has room
    // only on its left.
    main.position = Point{1560, 0};
    main.size = {360, 1080};
    ASSERT_TRUE(shell.create_window(main));
    // Drops whatever creating the panel recorded, so that the tests count only events caused by
    // the editor.
    shell.clear_events();
  }

  // Gives one entry per matching event, in order; an event without a target is listed as "*".
  std::vector<std::string> events_named(std::string_view name) const {
    std::vector<std::string> targets;
    for (const auto& e : shell.events()) {
      if (e.event == name) targets.push_back(e.target.value_or("*"));
    }
    return targets;
  }

  // The order of these members matters: the context is built from the shell and the policy, and
  // its callback appends to logged, so it has to be declared last and is destroyed first.
  platform::fake::FakeShell shell;
  app_state::WindowPolicy policy{true, false, 500};
  std::vector<std::string> logged;
  TodoEditorContext editor{shell, policy, [this](std::string_view event) { logged.emplace_back(event); }};
};

TEST_F(TodoEditorWindow, ShowBuildsPlacesAndShowsTheEditorBesideThePanel) {
  // Both flags are set away from their starting use so that the effect shows: opening must clear
  // the grace and carry always_on_top over to the new window.
  policy.editor_close_grace = true;
  policy.always_on_top = true;
  ASSERT_TRUE(show_todo_editor(editor, R"({"todoId":"t1"})"));

  const auto window = *shell.window("todo-editor");
  EXPECT_EQ(window.options.page, "index.html?todo-editor=1");
  EXPECT_EQ(window.options.title, "编辑待办");
  EXPECT_FALSE(window.options.decorations);
  // The editor's right edge meets the panel's left edge: 1560 - 500 = 1060, at the panel's top.
  EXPECT_EQ(window.position, (Point{1060, 0}));
  EXPECT_EQ(window.size, (Size{500, 650}));
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_TRUE(window.options.always_on_top);
  EXPECT_TRUE(policy.editor_open);
  EXPECT_FALSE(policy.editor_close_grace);
  EXPECT_EQ(get_todo_editor_payload(policy), Json({{"todoId", "t1"}}));
  EXPECT_EQ(events_named("todo-editor-refresh"), std::vector<std::string>{"*"});
  EXPECT_EQ(logged, (std::vector<std::string>{"editor.native_command_entered", "editor.native_window_shown"}));
}

TEST_F(TodoEditorWindow, AnOpenVisibleEditorStaysWhereTheUserMovedIt) {
  ASSERT_TRUE(show_todo_editor(editor, R"({"todoId":"t1"})"));
  ASSERT_TRUE(shell.set_window_position("todo-editor", {100, 100}));
  // For a window that is already visible, showing replaces the payload and sends another refresh
  // but leaves the position alone.
  ASSERT_TRUE(show_todo_editor(editor, R"({"todoId":"t2"})"));
  EXPECT_EQ(shell.window("todo-editor")->position, (Point{100, 100}));
  EXPECT_EQ(get_todo_editor_payload(policy), Json({{"todoId", "t2"}}));
  EXPECT_EQ(events_named("todo-editor-refresh").size(), 2u);

  // Minimised away, it is placed again.
  ASSERT_TRUE(shell.minimize_window("todo-editor"));
  ASSERT_TRUE(show_todo_editor(editor, R"({"todoId":"t3"})"));
  EXPECT_EQ(shell.window("todo-editor")->position, (Point{1060, 0}));
}

TEST_F(TodoEditorWindow, RefusalsLeaveTheStateAsFarAsTheySay) {
  auto bad = show_todo_editor(editor, "{not json");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("编辑数据格式无效：")) << bad.error();
  // The payload is parsed before anything else takes effect, so bad text leaves neither a stored
  // payload nor a window.
  EXPECT_EQ(get_todo_editor_payload(policy), Json(nullptr));
  EXPECT_FALSE(shell.window_exists("todo-editor"));

  // Without an editor the update fails, yet the next opening shows its payload.
  auto early = update_todo_editor(editor, R"({"todoId":"t9"})");
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error(), "编辑窗口尚未就绪");
  EXPECT_EQ(get_todo_editor_payload(policy), Json({{"todoId", "t9"}}));
  EXPECT_TRUE(events_named("todo-editor-refresh").empty());

  shell.fail("show_window", "无法显示");
  auto not_shown = show_todo_editor(editor, R"({"todoId":"t1"})");
  ASSERT_FALSE(not_shown);
  EXPECT_EQ(not_shown.error(), "无法显示");
  EXPECT_FALSE(policy.editor_open);
  // The payload is stored before the window is shown and stays after the failure: it is t1 here,
  // no longer the t9 of the early update. The open flag, by contrast, ends up false.
  EXPECT_EQ(get_todo_editor_payload(policy), Json({{"todoId", "t1"}}));
  shell.clear_failure("show_window");

  ASSERT_TRUE(shell.destroy_window("main"));
  auto no_main = show_todo_editor(editor, R"({"todoId":"t1"})");
  ASSERT_FALSE(no_main);
  EXPECT_EQ(no_main.error(), "主面板不可用");
}

TEST_F(TodoEditorWindow, UpdateRefreshesWithoutShowingOrPlacing) {
  ASSERT_TRUE(show_todo_editor(editor, R"({"todoId":"t1"})"));
  ASSERT_TRUE(shell.hide_window("todo-editor"));
  // A position that placing would not produce, so an unwanted move would be noticed.
  ASSERT_TRUE(shell.set_window_position("todo-editor", {5, 5}));
  ASSERT_TRUE(update_todo_editor(editor, R"({"todoId":"t1","stepId":"s1"})"));
  EXPECT_FALSE(shell.window("todo-editor")->visible);
  EXPECT_EQ(shell.window("todo-editor")->position, (Point{5, 5}));
  EXPECT_EQ(get_todo_editor_payload(policy), Json({{"stepId", "s1"}, {"todoId", "t1"}}));
  // Asked twice on purpose: reading the payload does not use it up.
  EXPECT_EQ(get_todo_editor_payload(policy), Json({{"stepId", "s1"}, {"todoId", "t1"}}));
  // One refresh comes from the opening and one from the update; a hidden editor is still told.
  EXPECT_EQ(events_named("todo-editor-refresh").size(), 2u);
}

TEST_F(TodoEditorWindow, HideForgetsTheEditorAndAlwaysTellsTheMainWindow) {
  const struct {
    const char* name;
    bool open_first;
    bool keep_main_open;
    bool main_fails_to_show;
    bool grace_after;
    bool ok;
  } cases[] = {
      {"open editor, panel may fold", true, false, false, false, true},
      {"open editor, panel kept open", true, true, false, true, true},
      {"no editor window at all", false, false, false, false, true},
      {"panel kept open but cannot be shown", true, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell.clear_events();
    if (c.open_first) {
      ASSERT_TRUE(show_todo_editor(editor, R"({"todoId":"t1"})"));
    }
    // The main window outlives the cases, so it is hidden before each call; being visible and
    // focused afterwards can then only come from the call itself.
    ASSERT_TRUE(shell.hide_window("main"));
    // Starts from the opposite of the expected value, so the call has to set the grace in every
    // case.
    policy.editor_close_grace = !c.grace_after;
    // Set only after the editor has been opened, since opening uses show_window as well, and
    // cleared again before the next case.
    if (c.main_fails_to_show) shell.fail("show_window", "无法显示");

    auto hidden = hide_todo_editor(editor, c.keep_main_open);
    shell.clear_failure("show_window");

    EXPECT_EQ(bool(hidden), c.ok);
    EXPECT_FALSE(shell.window_exists("todo-editor"));
    EXPECT_EQ(get_todo_editor_payload(policy), Json(nullptr));
    EXPECT_FALSE(policy.editor_open);
    EXPECT_EQ(policy.editor_close_grace, c.grace_after);
    EXPECT_EQ(events_named("todo-editor-closed"), std::vector<std::string>{"main"});
    const auto main = *shell.window("main");
    EXPECT_EQ(main.visible && main.focused, c.keep_main_open && c.ok);
  }
}

TEST_F(TodoEditorWindow, HideThatCannotDestroyTheEditorChangesNothing) {
  ASSERT_TRUE(show_todo_editor(editor, R"({"todoId":"t1"})"));
  shell.clear_events();
  shell.fail("destroy_window", "无法关闭");
  auto hidden = hide_todo_editor(editor, false);
  // Destroying the window comes before the other steps, so when it fails the open flag and payload
  // remain and no close event is sent.
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error(), "无法关闭");
  EXPECT_TRUE(policy.editor_open);
  EXPECT_EQ(get_todo_editor_payload(policy), Json({{"todoId", "t1"}}));
  EXPECT_TRUE(events_named("todo-editor-closed").empty());
}

TEST(RecordTodoEditorStage, LogsTheFourStagesAndNothingElse) {
  std::vector<std::string> logged;
  const EditorLog log = [&](std::string_view event) { logged.emplace_back(event); };
  for (const char* stage : {"ui_intent", "target_ready", "content_loaded", "open_failed"}) {
    // An accepted stage is logged with the prefix "editor." in front.
    ASSERT_TRUE(record_todo_editor_stage(log, stage));
  }
  EXPECT_EQ(logged, (std::vector<std::string>{"editor.ui_intent", "editor.target_ready", "editor.content_loaded",
                                               "editor.open_failed"}));
  // The match is exact: upper case, the already prefixed name and empty text are all refused, and
  // the final count shows that a refusal logs nothing.
  for (const char* stage : {"", "opened", "editor.ui_intent", "UI_INTENT"}) {
    auto refused = record_todo_editor_stage(log, stage);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "无效的编辑诊断阶段");
  }
  EXPECT_EQ(logged.size(), 4u);
}

}  // namespace
}  // namespace velmora::secondary_windows
