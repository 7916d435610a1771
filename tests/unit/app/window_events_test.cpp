// What each window's system close, destruction and focus change does, through the one handler the
// window shell calls, on the fake shell.
#include <gtest/gtest.h>

#include "app/window_events.hpp"
#include "app_state/window_policy.hpp"
#include "commands/runtime.hpp"
#include "commands/state_registry.hpp"
#include "panel/window_policy_rules.hpp"
#include "platform/fake/fake_shell.hpp"
#include "secondary_windows/note_windows.hpp"

namespace velmora::app {
namespace {

using platform::WindowEvent;

// Each test starts with eight open windows and one registered note. Events raised by the fake
// shell go through handle_window_event, and the tests then read three places: the shell's windows
// and recorded events, the policy flags, and the note registry.
class WindowEventsTest : public ::testing::Test {
 protected:
  WindowEventsTest() {
    states.manage(policy);
    states.manage(notes);
    // The handler builds a new AppHandle for each event from the fixture's own members, so a flag
    // a test sets on policy is what the next event sees.
    shell.set_window_event_handler(
        [this](std::string_view label, WindowEvent event) { return handle_window_event(app(), label, event); });
    for (const char* label : {"main", "quick-add", "todo-editor", "export", "calendar", "calendar-controls", "settings",
                              "note-1"}) {
      platform::WindowOptions options;
      options.label = label;
      EXPECT_TRUE(shell.create_window(options));
    }
    // The loop above only created a shell window labelled note-1. This entry ties that label to
    // note n1, which lets a test check that closing the window also removes the registration.
    notes->add("note-1", "n1");
  }
  commands::AppHandle app() { return commands::AppHandle{&shell, &states, &runtime}; }
  // Reads everything recorded since the last clear_events, in order. An event with a target
  // becomes "name→target", for example "settings-window-closed→main"; one without a target is the
  // bare name.
  std::vector<std::string> sent() {
    std::vector<std::string> names;
    for (const auto& e : shell.events()) names.push_back(e.event + (e.target ? "→" + *e.target : ""));
    return names;
  }

  platform::fake::FakeShell shell;
  // Declared after shell, so it is destroyed before it, while the shell still exists.
  commands::Runtime runtime{1, 1};
  commands::StateRegistry states;
  std::shared_ptr<app_state::WindowPolicy> policy = std::make_shared<app_state::WindowPolicy>(true, false, 400);
  std::shared_ptr<secondary_windows::NoteWindows> notes = std::make_shared<secondary_windows::NoteWindows>();
};

TEST_F(WindowEventsTest, TheCloseButtonOfEachWindowDoesWhatThatWindowNeeds) {
  policy->export_open = true;
  policy->settings_open = true;
  struct Case {
    const char* label;
    bool stays;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"quick-add", false, {}},
      {"todo-editor", true, {"todo-editor-close-requested"}},
      {"export", false, {}},
      {"calendar", false, {"calendar-window-destroyed→main"}},
      {"settings", false, {"settings-window-closed→main"}},
      {"note-1", false, {}},
  };
  // The cases run in order on the same windows, so the events are cleared before each one;
  // otherwise the calendar's event would show up again in the settings case.
  for (const auto& c : cases) {
    shell.clear_events();
    ASSERT_TRUE(shell.simulate_window_event(c.label, WindowEvent::close_requested)) << c.label;
    EXPECT_EQ(shell.window_exists(c.label), c.stays) << c.label;
    EXPECT_EQ(sent(), c.events) << c.label;
  }
  // No case closes calendar-controls itself, so only the calendar's close can have removed it.
  EXPECT_FALSE(shell.window_exists("calendar-controls")) << "goes with the calendar";
  EXPECT_FALSE(policy->export_open.load());
  EXPECT_TRUE(panel::reveal_hold_active(*policy)) << "the panel stays after the export window";
  EXPECT_FALSE(policy->settings_open.load());
  EXPECT_TRUE(notes->labels().empty());
}

TEST_F(WindowEventsTest, MainsCloseButtonFoldsADockedRailAndOtherwiseAsksThePageToQuit) {
  // A configured surface with no login required turns the close into a collapse request to main.
  // Below, only login_required changes and the request is no longer sent. The window survives both
  // times.
  policy->surface_configured = true;
  policy->login_required = false;
  ASSERT_TRUE(shell.simulate_window_event("main", WindowEvent::close_requested));
  EXPECT_TRUE(shell.window_exists("main"));
  EXPECT_EQ(sent(), std::vector<std::string>{"request-panel-collapse→main"});

  shell.clear_events();
  policy->login_required = true;
  ASSERT_TRUE(shell.simulate_window_event("main", WindowEvent::close_requested));
  EXPECT_TRUE(shell.window_exists("main"));
  EXPECT_EQ(sent(), std::vector<std::string>{}) << "the quit road goes through the lifecycle, none here";
}

TEST_F(WindowEventsTest, MainLosingTheFocusEndsTheEditorsCloseGraceOnlyWhenNoEditorIsOpen) {
  ASSERT_TRUE(shell.focus_window("main"));
  policy->editor_close_grace = true;
  policy->editor_open = true;
  // Focusing the editor takes the focus from main while editor_open is true, so the grace has to
  // survive this loss. The second half repeats the loss with editor_open false, and there the
  // grace ends.
  ASSERT_TRUE(shell.focus_window("todo-editor"));
  EXPECT_TRUE(policy->editor_close_grace.load());

  ASSERT_TRUE(shell.focus_window("main"));
  policy->editor_open = false;
  ASSERT_TRUE(shell.simulate_window_event("main", WindowEvent::focus_lost));
  EXPECT_FALSE(policy->editor_close_grace.load());
}

TEST_F(WindowEventsTest, AnyFocusLossWhileThePanelIsHeldRechecksMainsFocus) {
  policy->settings_panel_hold = true;
  ASSERT_TRUE(shell.focus_window("main"));
  ASSERT_TRUE(shell.focus_window("calendar"));  // main lost it to another of our windows
  // The recheck goes through the runtime, so the flag and the events are read only once it is
  // idle. Read earlier, the hold could still be set.
  runtime.wait_idle();
  EXPECT_FALSE(policy->settings_panel_hold.load());
  EXPECT_EQ(sent(), std::vector<std::string>{"settings-panel-hold→main"});

  policy->settings_panel_hold = true;
  ASSERT_TRUE(shell.focus_window("main"));
  // The event names the calendar, but what counts is whether main has the focus. It does here, so
  // the hold is kept.
  ASSERT_TRUE(shell.simulate_window_event("calendar", WindowEvent::focus_lost));
  runtime.wait_idle();
  EXPECT_TRUE(policy->settings_panel_hold.load()) << "main has the focus: the hold stays";
}

}  // namespace
}  // namespace velmora::app
