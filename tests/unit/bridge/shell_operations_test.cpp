// The shell's own operations through the bridge, on the in-memory shell: capability refusals, and
// what the application, event, window and web-view operations do and answer.
#include <gtest/gtest.h>

#include <atomic>

#include "bridge/bridge.hpp"
#include "bridge/shell_operations.hpp"
#include "manifest/manifest.hpp"
#include "platform/fake/fake_shell.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::bridge {
namespace {

using commands::Result;
using platform::Monitor;
using platform::Point;
using platform::Rect;
using platform::Size;

// Calls the shell's own operations through `CommandBridge::invoke` on a `FakeShell` and compares
// both the answers and the window state they leave behind. The fixture opens six hidden windows,
// and `call` plays a page of one of them by passing its label as the caller. With no runtime, a
// reply is there as soon as `invoke` returns, so tests can alternate calls and checks without
// waiting. Some tests prepare the shell directly, to set scale factors, monitors or failures that
// the operations then have to report.
class ShellOperationsTest : public ::testing::Test {
 protected:
  ShellOperationsTest() {
    // `helper` is a real window whose label the capability does not grant, which the refusal tests
    // need. The other five are granted.
    for (const char* label : {"main", "settings", "note-abc", "note-image-preview", "quick-add", "helper"}) {
      platform::WindowOptions options;
      options.label = label;
      options.title = std::string("title of ") + label;
      // Hidden at first, so that a later `show` makes a visible difference.
      options.visible = false;
      EXPECT_OK(shell.create_window(options));
    }
  }

  Result call(std::string cmd, Json args, std::optional<std::string> label = "main") {
    return call_on(bridge, std::move(cmd), std::move(args), std::move(label));
  }

  // Takes the bridge as a parameter so that a test can use one built without a shell. The callback
  // refers to a local vector, which works because the reply comes before `invoke` returns. If none
  // comes, an error value is returned instead of indexing an empty vector.
  static Result call_on(CommandBridge& on, std::string cmd, Json args, std::optional<std::string> label) {
    std::vector<Result> replies;
    on.invoke(std::move(cmd), std::move(args), std::move(label), [&](Result r) { replies.push_back(r); });
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Result(std::unexpected("no reply")) : replies[0];
  }

  // Returns a copy of the window's state, so it has to be called again after each change.
  // `value()` throws if the window does not exist.
  platform::fake::FakeWindow window(std::string_view label) { return shell.window(label).value(); }

  platform::fake::FakeShell shell;
  // Left empty: these tests are about operations the shell provides, not application commands.
  commands::CommandTable app_table;
  // No runtime: calls run in place, which keeps these tests sequential.
  CommandBridge bridge{app_table, commands::AppHandle{&shell, nullptr, nullptr}, "k"};
};

TEST_F(ShellOperationsTest, WindowLabelsMustMatchTheCapability) {
  struct Case {
    std::optional<std::string> label;
    bool granted;
  };
  const Case cases[] = {
      {"main", true},        {"settings", true},      {"note-abc", true},    {"note-", true},
      {"note-image-preview", true}, {"quick-add", true}, {"calendar", true}, {"export", true},
      {"todo-editor", true}, {"helper", false},       {"Main", false},       {"main ", false},
      {"notes", false},      {"xnote-1", false},      {"", false},           {std::nullopt, false},
  };
  for (const auto& c : cases) {
    // The target is `main` in each case, so the outcome depends on the caller's label alone.
    auto r = call("plugin:window|set_size", {{"label", "main"}, {"size", {{"width", 300}, {"height", 500}}}}, c.label);
    EXPECT_EQ(r.has_value(), c.granted) << c.label.value_or("<none>");
    if (!c.granted) {
      EXPECT_EQ(r.error(), "Command plugin:window|set_size not allowed by ACL");
    }
  }
  // A refused window operation changes nothing, even one that would close a window.
  EXPECT_EQ(call("plugin:window|destroy", {{"label", "main"}}, "helper").error(),
            "Command plugin:window|destroy not allowed by ACL");
  EXPECT_TRUE(shell.window_exists("main"));
}

TEST_F(ShellOperationsTest, OnlyGrantedOperationsRun) {
  // The last two entries are a prefix with no operation and a known name with a trailing blank;
  // both are refused, since names must match exactly.
  for (const char* cmd : {"plugin:window|set_resizable", "plugin:window|set_fullscreen", "plugin:window|set_max_size",
                          "plugin:window|create", "plugin:webview|create_webview", "plugin:app|app_hide",
                          "plugin:app|set_app_theme", "plugin:global-shortcut|register", "plugin:shell|open",
                          "plugin:", "plugin:window|show "}) {
    // The arguments are empty on purpose: the refusal comes before any complaint about missing
    // keys.
    EXPECT_EQ(call(cmd, Json::object()).error(), std::string("Command ") + cmd + " not allowed by ACL") << cmd;
  }
}

TEST_F(ShellOperationsTest, EveryGrantedOperationOfTheseGroupsIsBuilt) {
  const auto& table = shell_operation_table();
  std::size_t built = 0;
  for (std::string_view op : manifest::granted_operations()) {
    for (std::string_view group : {"plugin:app|", "plugin:event|", "plugin:window|", "plugin:webview|"}) {
      // No operation can start with two of these prefixes, so none is counted twice.
      if (!op.starts_with(group)) continue;
      EXPECT_TRUE(table.contains(op)) << op;
      ++built;
    }
  }
  // The fixed total of 61 keeps the loop from passing on an empty or shortened list. Granting or
  // withdrawing an operation in one of the four groups means changing its number here.
  EXPECT_EQ(built, 8u + 4u + 45u + 4u);
  // Nothing is built that the capability would refuse anyway.
  for (const auto& name : table.names()) EXPECT_TRUE(manifest::operation_granted(name)) << name;
}

TEST_F(ShellOperationsTest, WindowQueriesAnswerFromTheWindowsState) {
  // Set in logical points, with a fraction on purpose: at scale factor 2 the height of 500.5
  // becomes 1001 physical pixels, and the x position of -5 becomes -10.
  ASSERT_OK(shell.set_window_size("settings", Size{300, 500.5}));
  ASSERT_OK(shell.set_window_position("settings", Point{-5, 12}));
  shell.set_scale_factor("settings", 2);
  // The theme belongs to the shell, not to one window, so `main` reports it as well further down.
  shell.set_theme(platform::Theme::Dark);
  ASSERT_OK(shell.set_always_on_top("settings", true));

  const std::pair<const char*, Json> cases[] = {
      // Physical pixels: logical points times the scale factor.
      {"plugin:window|inner_size", {{"width", 600}, {"height", 1001}}},
      {"plugin:window|outer_size", {{"width", 600}, {"height", 1001}}},
      {"plugin:window|inner_position", {{"x", -10}, {"y", 24}}},
      {"plugin:window|outer_position", {{"x", -10}, {"y", 24}}},
      {"plugin:window|scale_factor", 2.0},
      {"plugin:window|theme", "dark"},
      {"plugin:window|title", "title of settings"},
      {"plugin:window|is_always_on_top", true},
      {"plugin:window|is_visible", false},
      {"plugin:window|is_focused", false},
      {"plugin:window|is_minimized", false},
      {"plugin:window|is_maximized", false},
      {"plugin:window|is_decorated", true},
      {"plugin:window|is_resizable", true},
      {"plugin:window|is_maximizable", true},
      {"plugin:window|is_minimizable", true},
      {"plugin:window|is_closable", true},
      {"plugin:window|is_enabled", true},
      {"plugin:window|is_fullscreen", false},
      {"plugin:window|is_skip_taskbar", false},
      {"plugin:window|is_transparent", false},
      {"plugin:window|is_visible_on_all_workspaces", false},
  };
  for (const auto& [cmd, expected] : cases) {
    // Named by label from another window, and asked by the window itself.
    EXPECT_EQ(call(cmd, {{"label", "settings"}}, "main").value(), expected) << cmd;
    EXPECT_EQ(call(cmd, Json::object(), "settings").value(), expected) << cmd;
  }
  EXPECT_EQ(call("plugin:window|theme", Json::object()).value(), "dark");
  // A null label counts as no label, so the caller `main` answers for itself, with its untouched
  // size of 800 by 600 at scale factor 1.
  EXPECT_EQ(call("plugin:window|inner_size", {{"label", nullptr}}).value(), Json({{"width", 800}, {"height", 600}}));
}

TEST_F(ShellOperationsTest, WindowChangesActOnTheCallerOrTheNamedWindow) {
  ASSERT_OK(call("plugin:window|set_size", {{"size", {{"width", 300}, {"height", 500.5}}}}, "settings"));
  // The fraction must arrive unrounded: rounding belongs to the physical values in answers, not to
  // the sizes that are set.
  EXPECT_EQ(window("settings").size.height, 500.5);
  // The caller is `note-abc`, but the `label` argument decides which window moves.
  ASSERT_OK(call("plugin:window|set_position", {{"label", "main"}, {"position", {{"x", -5}, {"y", 12}}}}, "note-abc"));
  EXPECT_EQ(window("main").position.x, -5);

  // The window has to be shown first, since the fixture creates it hidden. Otherwise the false
  // after minimizing and the true after restoring would prove nothing.
  ASSERT_OK(call("plugin:window|show", Json::object()));
  EXPECT_EQ(call("plugin:window|is_visible", Json::object()).value(), true);
  ASSERT_OK(call("plugin:window|minimize", Json::object()));
  EXPECT_EQ(call("plugin:window|is_minimized", Json::object()).value(), true);
  // A minimized window counts as not visible, although no one has hidden it.
  EXPECT_EQ(call("plugin:window|is_visible", Json::object()).value(), false);
  ASSERT_OK(call("plugin:window|unminimize", Json::object()));
  EXPECT_EQ(call("plugin:window|is_visible", Json::object()).value(), true);
  ASSERT_OK(call("plugin:window|hide", {{"label", "main"}}, "settings"));
  EXPECT_FALSE(window("main").visible);

  // The operation takes no target state, so two calls are needed to see it switch in both
  // directions.
  ASSERT_OK(call("plugin:window|toggle_maximize", Json::object()));
  EXPECT_TRUE(window("main").maximized);
  ASSERT_OK(call("plugin:window|toggle_maximize", Json::object()));
  EXPECT_FALSE(window("main").maximized);

  ASSERT_OK(call("plugin:window|set_title", {{"title", "待办 · 设置"}}, "settings"));
  EXPECT_EQ(call("plugin:window|title", Json::object(), "settings").value(), "待办 · 设置");
  ASSERT_OK(call("plugin:window|set_always_on_top", {{"alwaysOnTop", true}}, "quick-add"));
  EXPECT_TRUE(window("quick-add").options.always_on_top);
  ASSERT_OK(call("plugin:window|set_skip_taskbar", {{"skip", true}}, "quick-add"));
  EXPECT_EQ(call("plugin:window|is_skip_taskbar", Json::object(), "quick-add").value(), true);

  // A minimum larger than the window grows it; null removes the minimum again.
  ASSERT_OK(call("plugin:window|set_size", {{"size", {{"width", 100}, {"height", 100}}}}));
  // On a window of 100 by 100, a minimum of 56 by 200 raises the height to 200; the width already
  // satisfies it.
  ASSERT_OK(call("plugin:window|set_min_size", {{"size", {{"width", 56}, {"height", 200}}}}));
  EXPECT_EQ(window("main").size.height, 200);
  // The requested width of 40 is below the minimum, so the window stops at 56.
  ASSERT_OK(call("plugin:window|set_size", {{"size", {{"width", 40}, {"height", 40}}}}));
  EXPECT_EQ(window("main").size.width, 56);
  // Null is an accepted value here, unlike a size with a wrong field type. After it, the same
  // request for 40 goes through.
  ASSERT_OK(call("plugin:window|set_min_size", {{"size", nullptr}}));
  ASSERT_OK(call("plugin:window|set_size", {{"size", {{"width", 40}, {"height", 40}}}}));
  EXPECT_EQ(window("main").size.width, 40);

  ASSERT_OK(call("plugin:window|set_focus", Json::object(), "quick-add"));
  EXPECT_TRUE(window("quick-add").focused);
  EXPECT_EQ(call("plugin:window|is_focused", Json::object(), "quick-add").value(), true);
  ASSERT_OK(call("plugin:window|center", Json::object(), "quick-add"));
  // The fake display is 1280 wide and the window still has its default width of 800, which puts
  // its left edge at 240.
  EXPECT_EQ(window("quick-add").position.x, (1280 - 800) / 2);

  ASSERT_OK(call("plugin:window|start_dragging", Json::object()));
  EXPECT_EQ(window("main").move_drags, 1);
  ASSERT_OK(call("plugin:window|start_resize_dragging", {{"direction", "SouthWest"}}));
  // The direction arrives as text and must come out as the matching enum value.
  EXPECT_EQ(window("main").last_resize, platform::ResizeEdge::SouthWest);

  // Closing comes last because the earlier steps still need these windows. One window closes
  // itself, the other is destroyed by name from `main`.
  ASSERT_OK(call("plugin:window|close", Json::object(), "note-abc"));
  EXPECT_FALSE(shell.window_exists("note-abc"));
  ASSERT_OK(call("plugin:window|destroy", {{"label", "note-image-preview"}}));
  EXPECT_FALSE(shell.window_exists("note-image-preview"));
  // Four of the six windows are left, listed by label in alphabetical order, not in order of
  // creation.
  EXPECT_EQ(call("plugin:window|get_all_windows", Json::object()).value(),
            Json({"helper", "main", "quick-add", "settings"}));
}

TEST_F(ShellOperationsTest, WindowOperationsOnAMissingWindowFail) {
  // Granted labels without a window, and a label the capability does not list: the target is a
  // window of the application, whatever its label, and only its absence fails.
  const std::pair<const char*, Json> cases[] = {
      {"plugin:window|show", {}}, {"plugin:window|hide", {}}, {"plugin:window|close", {}},
      {"plugin:window|destroy", {}}, {"plugin:window|set_focus", {}}, {"plugin:window|center", {}},
      {"plugin:window|minimize", {}}, {"plugin:window|unminimize", {}}, {"plugin:window|toggle_maximize", {}},
      {"plugin:window|start_dragging", {}},
      {"plugin:window|start_resize_dragging", {{"direction", "East"}}},
      {"plugin:window|set_size", {{"size", {{"width", 1}, {"height", 1}}}}},
      {"plugin:window|set_min_size", {{"size", nullptr}}},
      {"plugin:window|set_position", {{"position", {{"x", 1}, {"y", 1}}}}},
      {"plugin:window|set_title", {{"title", "x"}}},
      {"plugin:window|set_always_on_top", {{"alwaysOnTop", false}}},
      {"plugin:window|set_skip_taskbar", {{"skip", false}}},
      {"plugin:window|inner_size", {}}, {"plugin:window|outer_position", {}}, {"plugin:window|is_visible", {}},
      {"plugin:window|title", {}}, {"plugin:window|scale_factor", {}}, {"plugin:window|current_monitor", {}},
      {"plugin:webview|webview_size", {}}, {"plugin:webview|webview_position", {}},
      {"plugin:webview|toggle_devtools", {}},
  };
  for (const char* label : {"calendar", "helper-2"}) {
    for (const auto& [cmd, extra] : cases) {
      // A `{}` in the table is a null `Json`, turned into an object here. Working on a copy keeps
      // the label of one round out of the table for the next.
      Json args = extra.is_null() ? Json::object() : extra;
      args["label"] = label;
      auto r = call(cmd, args, "main");
      // ASSERT stops here if the call succeeded, because reading `error()` from a result that
      // holds a value is not allowed.
      ASSERT_FALSE(r) << cmd;
      EXPECT_EQ(r.error(), std::string("窗口不存在：") + label) << cmd;
    }
  }
  // The caller's own window gone (a page still running while its window closes).
  ASSERT_OK(shell.close_window("settings"));
  EXPECT_EQ(call("plugin:window|is_visible", Json::object(), "settings").error(), "窗口不存在：settings");
}

TEST_F(ShellOperationsTest, ShellFailuresAndAbsenceAreReportedNotHidden) {
  // The name given to `fail` is that of the shell call underneath, not of the operation:
  // `is_visible` reads `window_state`, and `available_monitors` reads `monitors`. The error text
  // has to reach the page unchanged.
  shell.fail("window_state", std::string(platform::kMainThreadTimeoutText));
  EXPECT_EQ(call("plugin:window|is_visible", Json::object()).error(), "macOS 窗口操作超时");
  shell.fail("monitors", std::string(platform::kMainThreadTimeoutText));
  EXPECT_EQ(call("plugin:window|available_monitors", Json::object()).error(), "macOS 窗口操作超时");
  shell.fail("start_dragging", std::string(platform::kMainThreadTimeoutText));
  EXPECT_EQ(call("plugin:window|start_dragging", Json::object()).error(), "macOS 窗口操作超时");

  // An empty `AppHandle` has no shell, while the capability check still works, so granted
  // operations get as far as needing one.
  CommandBridge without_shell{app_table, commands::AppHandle{}, "k"};
  for (const char* cmd : {"plugin:window|show", "plugin:window|is_visible", "plugin:window|available_monitors",
                          "plugin:window|cursor_position", "plugin:webview|get_all_webviews", "plugin:event|emit",
                          "plugin:event|listen", "plugin:app|shell_version", "plugin:app|register_listener"}) {
    // One argument object serves the whole list. Keys that a command does not read are ignored, so
    // the error can only come from the absent shell.
    auto r = call_on(without_shell, cmd, {{"event", "e"}, {"x", 0}, {"y", 0}}, "main");
    ASSERT_FALSE(r) << cmd;
    EXPECT_EQ(r.error(), "window shell unavailable") << cmd;
  }
  // Identity needs no shell.
  EXPECT_EQ(call_on(without_shell, "plugin:app|name", Json::object(), "main").value(), "Pemblor");
}

TEST_F(ShellOperationsTest, ArgumentsAreChecked) {
  // Each error names the argument, the command and the reason, and the full text is compared. The
  // reasons differ by case: a missing key, a missing field inside an object, a wrong type, an
  // unknown variant, and a number out of range, such as -1 for an unsigned id. The direction of 1
  // << 20 letters shows that long input is quoted only in part, ending in an ellipsis.
  const std::pair<std::pair<const char*, Json>, const char*> cases[] = {
      {{"plugin:window|set_size", Json::object()},
       "invalid args `size` for command `plugin:window|set_size`: command plugin:window|set_size missing required key "
       "size"},
      {{"plugin:window|set_size", {{"size", {{"width", 1}}}}},
       "invalid args `size` for command `plugin:window|set_size`: missing field `height`"},
      {{"plugin:window|set_min_size", {{"size", {{"width", "1"}, {"height", 1}}}}},
       "invalid args `size` for command `plugin:window|set_min_size`: invalid type: string \"1\", expected f64"},
      {{"plugin:window|set_position", {{"position", "0,0"}}},
       "invalid args `position` for command `plugin:window|set_position`: invalid type: string \"0,0\", expected "
       "struct Position"},
      {{"plugin:window|show", {{"label", 5}}},
       "invalid args `label` for command `plugin:window|show`: invalid type: integer `5`, expected a string"},
      {{"plugin:window|set_title", Json::object()},
       "invalid args `title` for command `plugin:window|set_title`: command plugin:window|set_title missing required "
       "key title"},
      {{"plugin:window|set_always_on_top", {{"alwaysOnTop", "yes"}}},
       "invalid args `alwaysOnTop` for command `plugin:window|set_always_on_top`: invalid type: string \"yes\", "
       "expected a boolean"},
      {{"plugin:window|start_resize_dragging", {{"direction", "Up"}}},
       "invalid args `direction` for command `plugin:window|start_resize_dragging`: unknown variant `Up`, expected one "
       "of `North`, `South`, `East`, `West`, `NorthEast`, `NorthWest`, `SouthEast`, `SouthWest`"},
      {{"plugin:window|start_resize_dragging", {{"direction", std::string(1 << 20, 'N')}}},
       "invalid args `direction` for command `plugin:window|start_resize_dragging`: unknown variant `NNNNNNNNNNNNNNNN"
       "NNNNNNNNNNNNNNNN…`, expected one of `North`, `South`, `East`, `West`, `NorthEast`, `NorthWest`, `SouthEast`, "
       "`SouthWest`"},
      {{"plugin:window|start_resize_dragging", {{"direction", 3}}},
       "invalid args `direction` for command `plugin:window|start_resize_dragging`: invalid type: integer `3`, "
       "expected enum ResizeDirection"},
      {{"plugin:window|monitor_from_point", {{"x", 1}}},
       "invalid args `y` for command `plugin:window|monitor_from_point`: command plugin:window|monitor_from_point "
       "missing required key y"},
      {{"plugin:event|unlisten", {{"event", "e"}, {"eventId", -1}}},
       "invalid args `eventId` for command `plugin:event|unlisten`: invalid value: integer `-1`, expected u32"},
      {{"plugin:event|listen", Json::object()},
       "invalid args `event` for command `plugin:event|listen`: command plugin:event|listen missing required key "
       "event"},
      {{"plugin:app|remove_listener", {{"event", "e"}}},
       "invalid args `id` for command `plugin:app|remove_listener`: command plugin:app|remove_listener missing "
       "required key id"},
  };
  for (const auto& [call_case, text] : cases) {
    EXPECT_EQ(call(call_case.first, call_case.second).error(), text) << call_case.first;
  }
  // Nothing changed on the way.
  EXPECT_EQ(window("main").size.width, 800);
  EXPECT_EQ(window("main").last_resize, std::nullopt);
}

TEST_F(ShellOperationsTest, MonitorsAndCursorInPhysicalPixels) {
  // This monitor keeps the default scale factor of 1, so its logical and physical values are the
  // same. The work area starts 32 points down and is 32 points shorter than the frame.
  Monitor left;
  left.name = "DP-1";
  left.frame = Rect{{0, 0}, {1280, 800}};
  left.work_area = Rect{{0, 32}, {1280, 768}};
  Monitor right;  // a denser screen to the right, no name known
  right.frame = Rect{{1280, 0}, {960, 540}};
  right.work_area = right.frame;
  // Each monitor is converted with its own factor: the right frame starts at 1280 and measures 960
  // by 540 in points, which gives 2560 and 1920 by 1080 in pixels.
  right.scale_factor = 2;
  right.primary = true;
  shell.set_monitors({left, right});

  const Json left_json = {{"name", "DP-1"},
                          {"position", {{"x", 0}, {"y", 0}}},
                          {"size", {{"width", 1280}, {"height", 800}}},
                          {"scaleFactor", 1.0},
                          {"workArea", {{"position", {{"x", 0}, {"y", 32}}}, {"size", {{"width", 1280}, {"height", 768}}}}}};
  // An empty monitor name is reported as null, not as an empty string.
  const Json right_json = {{"name", nullptr},
                           {"position", {{"x", 2560}, {"y", 0}}},
                           {"size", {{"width", 1920}, {"height", 1080}}},
                           {"scaleFactor", 2.0},
                           {"workArea", {{"position", {{"x", 2560}, {"y", 0}}}, {"size", {{"width", 1920}, {"height", 1080}}}}}};
  EXPECT_EQ(call("plugin:window|available_monitors", Json::object()).value(), Json({left_json, right_json}));
  // The primary monitor is found by its flag, not by its place in the list: here it is the second
  // one.
  EXPECT_EQ(call("plugin:window|primary_monitor", Json::object()).value(), right_json);

  // The point is physical: 3000 lies on the right screen, 1279 on the left; past both, nothing.
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", 3000}, {"y", 10}}).value(), right_json);
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", 1279.5}, {"y", 799}}).value(), left_json);
  // The right screen covers the pixels from 2560 up to 2560 + 1920 = 4480, and that end is no
  // longer part of it.
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", 4480}, {"y", 0}}).value(), Json(nullptr));
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", -1}, {"y", 0}}).value(), Json(nullptr));

  // In points, the window spans 1400 to 1600 and so lies wholly on the right screen.
  ASSERT_OK(shell.set_window_position("quick-add", Point{1400, 10}));
  ASSERT_OK(shell.set_window_size("quick-add", Size{200, 100}));
  EXPECT_EQ(call("plugin:window|current_monitor", Json::object(), "quick-add").value(), right_json);
  EXPECT_EQ(call("plugin:window|current_monitor", Json::object(), "main").value(), left_json);
  // Far away from both screens, the window has no current monitor, and the answer is null, not an
  // error.
  ASSERT_OK(shell.set_window_position("main", Point{-5000, -5000}));
  EXPECT_EQ(call("plugin:window|current_monitor", Json::object(), "main").value(), Json(nullptr));

  shell.set_cursor_position(Point{1300.25, 20});
  // The cursor is on the right screen, so its factor applies: 1300.25 * 2 = 2600.5, rounded to
  // 2601.
  EXPECT_EQ(call("plugin:window|cursor_position", Json::object()).value(), Json({{"x", 2601}, {"y", 40}}));
  shell.set_cursor_position(Point{-3, 7});
  // Outside both screens the position is given unscaled. With the factor of the primary monitor, x
  // would have been -6.
  EXPECT_EQ(call("plugin:window|cursor_position", Json::object()).value(), Json({{"x", -3}, {"y", 7}}));

  // No display at all (a screen being reconfigured).
  shell.set_monitors({});
  // With no display the list is an empty array, while the question for a single monitor answers
  // null.
  EXPECT_EQ(call("plugin:window|available_monitors", Json::object()).value(), Json::array());
  EXPECT_EQ(call("plugin:window|primary_monitor", Json::object()).value(), Json(nullptr));
}

TEST_F(ShellOperationsTest, DisplayChangesReachObserversOnTheMainThread) {
  // Atomic so that the counts stay valid even if a callback runs on another thread, which is the
  // very thing being tested.
  std::atomic<int> calls = 0;
  std::atomic<bool> on_main = true;
  shell.observe_display_changes([&] {
    ++calls;
    // The flag is only ever cleared, so a single call off the main thread is enough to fail the
    // test.
    if (!shell.on_main_thread()) on_main = false;
  });
  shell.observe_display_changes([&] { ++calls; });
  shell.simulate_display_change();
  shell.simulate_display_change();
  // Two observers times two changes: a second registration adds to the first and does not replace
  // it.
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(on_main);
}

TEST_F(ShellOperationsTest, WebViews) {
  shell.set_scale_factor("settings", 1.5);
  ASSERT_OK(shell.set_window_size("settings", Size{401, 300}));
  // The view has the size of its window in physical pixels: 401 * 1.5 = 601.5 is rounded to 602,
  // and 300 * 1.5 is exactly 450.
  EXPECT_EQ(call("plugin:webview|webview_size", Json::object(), "settings").value(),
            Json({{"width", 602}, {"height", 450}}));
  EXPECT_EQ(call("plugin:webview|webview_position", {{"label", "settings"}}).value(), Json({{"x", 0}, {"y", 0}}));
  const Json views = call("plugin:webview|get_all_webviews", Json::object()).value();
  // One view for each of the fixture's six windows. ASSERT guards the index below, where `helper`
  // comes first in alphabetical order.
  ASSERT_EQ(views.size(), 6u);
  EXPECT_EQ(views[0], Json({{"label", "helper"}, {"windowLabel", "helper"}}));

  ASSERT_OK(call("plugin:webview|toggle_devtools", Json::object()));
  EXPECT_TRUE(window("main").devtools_open);
  // Called from another window, but the label points to `main`, so the inspector opened above is
  // closed again.
  ASSERT_OK(call("plugin:webview|toggle_devtools", {{"label", "main"}}, "settings"));
  EXPECT_FALSE(window("main").devtools_open);
  // Where no inspector is available the call succeeds and nothing opens.
  shell.set_devtools_available(false);
  ASSERT_OK(call("plugin:webview|toggle_devtools", Json::object()));
  EXPECT_FALSE(window("main").devtools_open);
}

TEST_F(ShellOperationsTest, EventsReachPages) {
  ASSERT_OK(call("plugin:event|emit", {{"event", "velmora-sync"}, {"payload", {{"n", 1}}}}, "settings"));
  ASSERT_OK(call("plugin:event|emit_to", {{"target", "main"}, {"event", "refresh"}}, "note-abc"));
  EXPECT_EQ(call("plugin:event|emit_to", {{"target", "gone"}, {"event", "refresh"}}).error(), "窗口不存在：gone");
  const auto events = shell.events();
  // Two events from three calls: the one to the missing window `gone` is not recorded.
  ASSERT_EQ(events.size(), 2u);
  // An absent target marks a broadcast, while `emit_to` records the label.
  EXPECT_EQ(events[0].target, std::nullopt);
  EXPECT_EQ(events[0].event, "velmora-sync");
  EXPECT_EQ(events[0].payload, Json({{"n", 1}}));
  EXPECT_EQ(events[1].target, "main");
  // A call without a payload delivers null, and null has no room for a sender's label.
  EXPECT_EQ(events[1].payload, Json(nullptr));
}

TEST_F(ShellOperationsTest, TargetedEventsCarryTheSendersLabelWhateverThePageClaims) {
  // Each pair holds what the page sends and what the target hears. The caller is `quick-add`
  // throughout, so that label is added when missing and overwrites a claimed `settings`.
  const std::pair<Json, Json> cases[] = {
      {Json{{"kind", "load"}}, Json{{"kind", "load"}, {"senderLabel", "quick-add"}}},
      {Json{{"kind", "load"}, {"senderLabel", "settings"}}, Json{{"kind", "load"}, {"senderLabel", "quick-add"}}},
      // Only an object has room for the label; other payloads go as they are and name nobody.
      {Json::array({1, "二"}), Json::array({1, "二"})},
      {Json("settings"), Json("settings")},
  };
  for (const auto& [sent, heard] : cases) {
    // Events pile up in the shell, so each case starts from an empty list to make the count of one
    // meaningful.
    shell.clear_events();
    ASSERT_OK(call("plugin:event|emit_to", {{"target", "main"}, {"event", "settings-request"}, {"payload", sent}},
                   "quick-add"));
    const auto events = shell.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload, heard) << sent.dump();
  }
  // A broadcast cannot pass for a targeted request of another window.
  shell.clear_events();
  ASSERT_OK(call("plugin:event|emit", {{"event", "settings-request"}, {"payload", {{"id", "1"}, {"senderLabel", "settings"}}}},
                 "quick-add"));
  // In a broadcast, the claimed `senderLabel` is taken out and the rest of the payload is kept. A
  // receiver can therefore rely on the field being present only when the native side put it there.
  EXPECT_EQ(shell.events().at(0).payload, Json({{"id", "1"}}));
}

TEST_F(ShellOperationsTest, ListenersAreAnsweredWithIdsAndRemovedByThem) {
  struct Group {
    const char* add;
    const char* remove;
    const char* id_key;
  };
  // Both pairs of operations follow the same rules and differ in their names and in the key that
  // carries the id on removal.
  for (const Group g : {Group{"plugin:event|listen", "plugin:event|unlisten", "eventId"},
                        Group{"plugin:app|register_listener", "plugin:app|remove_listener", "id"}}) {
    const Json first = call(g.add, {{"event", "velmora-saved"}, {"target", {{"kind", "Any"}}}, {"handler", 7}}).value();
    // Leaves out `target` and `handler` and still gets an id, so neither is required. It also
    // comes from another window and must not be given the first listener's id.
    const Json second = call(g.add, {{"event", "velmora-saved"}}, "settings").value();
    ASSERT_TRUE(first.is_number_unsigned()) << g.add;
    EXPECT_NE(first, second) << g.add;
    EXPECT_NE(first, 0) << g.add;
    EXPECT_EQ(call(g.remove, {{"event", "velmora-saved"}, {g.id_key, first}}).value(), Json(nullptr)) << g.remove;
    // Removing twice, an id never given, or an id under another event: no error, nothing breaks.
    EXPECT_OK(call(g.remove, {{"event", "velmora-saved"}, {g.id_key, first}})) << g.remove;
    // 4000000000 fits in 32 unsigned bits, so it passes the argument check and is treated as an
    // unknown id, unlike -1.
    EXPECT_OK(call(g.remove, {{"event", "velmora-saved"}, {g.id_key, 4000000000u}})) << g.remove;
    EXPECT_OK(call(g.remove, {{"event", "other"}, {g.id_key, second}})) << g.remove;
    EXPECT_OK(call(g.remove, {{"event", "velmora-saved"}, {g.id_key, second}})) << g.remove;
  }
}

TEST_F(ShellOperationsTest, ApplicationFacts) {
  const std::pair<const char*, Json> cases[] = {
      {"plugin:app|name", "Pemblor"},
      {"plugin:app|version", "1.0.33"},
      {"plugin:app|identifier", "cn.velmora.desktop"},
      {"plugin:app|bundle_type", nullptr},
      {"plugin:app|supports_multiple_windows", true},
      {"plugin:app|shell_version", "0.0.0"},
  };
  for (const auto& [cmd, expected] : cases) {
    for (const char* caller : {"main", "note-x", "todo-editor"}) {
      EXPECT_EQ(call(cmd, Json::object(), caller).value(), expected) << cmd << " from " << caller;
    }
  }
}

}  // namespace
}  // namespace velmora::bridge
