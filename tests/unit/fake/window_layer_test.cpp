// The window layer as the fake plays it (what the docking engine's tests script against), and the
// rule that tells another application's full-screen window from the window manager's client list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/desktop/fullscreen_rule.hpp"
#include "platform/fake/fake_shell.hpp"
#include "tests/support/assert_ok.hpp"

namespace {

using velmora::platform::kLeftButton;
using velmora::platform::kMiddleButton;
using velmora::platform::kNativeWindowClosedText;
using velmora::platform::Monitor;
using velmora::platform::Point;
using velmora::platform::PointerState;
using velmora::platform::Rect;
using velmora::platform::Size;
using velmora::platform::WindowOptions;
using velmora::platform::desktop::ClientWindow;
using velmora::platform::desktop::covers_screen;
using velmora::platform::desktop::other_application_fullscreen;
using velmora::platform::fake::FakeShell;

Rect rect(double x, double y, double width, double height) { return Rect{Point{x, y}, Size{width, height}}; }

WindowOptions window(std::string label) {
  WindowOptions options;
  options.label = std::move(label);
  options.size = Size{400, 600};
  return options;
}

// The work area equals the whole frame, as on a screen with no panels taking up space.
Monitor monitor(Rect frame) {
  Monitor m;
  m.frame = m.work_area = frame;
  return m;
}

TEST(FakeWindowLayer, AWindowGoneAnswersNativeWindowClosedWhileTheShellKeepsItsOwnText) {
  FakeShell shell;
  // No window has been created, so every label is unknown. The window layer's calls answer with
  // one fixed text, while show_window answers with a text that names the label. Callers that
  // compare error texts depend on this difference.
  EXPECT_EQ(shell.window_frame("main").error(), kNativeWindowClosedText);
  EXPECT_EQ(shell.set_input_shape("main", std::vector<Rect>{}).error(), kNativeWindowClosedText);
  EXPECT_EQ(shell.other_application_fullscreen("main").error(), kNativeWindowClosedText);
  EXPECT_EQ(shell.show_window("main").error(), "窗口不存在：main");
}

TEST(FakeWindowLayer, FramesAreSetWholeNeverBelowOnePointAndMayGoBelowTheMinimum) {
  FakeShell shell;
  auto options = window("main");
  options.min_size = Size{50, 20};
  ASSERT_OK(shell.create_window(options));
  ASSERT_OK(shell.create_window(window("note")));

  // Width 0.2 and height -5 are both raised to 1, while the negative x of -30 is kept, because a
  // window may lie partly off the screen.
  ASSERT_OK(shell.set_window_frame("note", rect(-30, 12, 0.2, -5)));
  EXPECT_EQ(shell.window_frame("note").value(), rect(-30, 12, 1, 1));
  // The window's minimum is 50x20, yet 10x10 is kept: set_window_frame does not apply the size
  // limits that set_window_size does.
  ASSERT_OK(shell.set_window_frame("main", rect(880, 0, 10, 10)));
  EXPECT_EQ(shell.window_frame("main").value(), rect(880, 0, 10, 10)) << "a folded rail is narrower than the minimum";

  // A switched-on failure must leave the frame as it was, which the last check confirms.
  shell.fail("set_window_frame", "boom");
  EXPECT_EQ(shell.set_window_frame("main", rect(0, 0, 400, 400)).error(), "boom");
  EXPECT_EQ(shell.window_frame("main").value(), rect(880, 0, 10, 10));
}

TEST(FakeWindowLayer, PointerReportsPositionAndButtonsTogether) {
  FakeShell shell;
  shell.set_cursor_position(Point{1279, 3});
  // Buttons are bits in one mask, so two held buttons are reported together in a single reading
  // with the position.
  shell.set_pressed_buttons(kLeftButton | kMiddleButton);
  EXPECT_EQ(shell.pointer_state().value(), (PointerState{Point{1279, 3}, kLeftButton | kMiddleButton}));
}

TEST(FakeWindowLayer, OpacityIsHeldBetweenZeroAndOne) {
  FakeShell shell;
  ASSERT_OK(shell.create_window(window("main")));
  // NaN needs a rule of its own, because every ordering comparison with it is false and a plain
  // clamp would let it through. Here it is held as 0, the same as a value below the range.
  const struct {
    double asked;
    double held;
  } cases[] = {{0.5, 0.5}, {-1, 0}, {2, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    ASSERT_OK(shell.set_window_opacity("main", c.asked));
    EXPECT_EQ(shell.layer_state("main")->opacity, c.held) << c.asked;
  }
}

TEST(FakeWindowLayer, ApplicationHideRunsObserversFirstAndSparesWindowsThatCannotHide) {
  FakeShell shell;
  ASSERT_OK(shell.create_window(window("main")));
  ASSERT_OK(shell.create_window(window("note")));
  ASSERT_OK(shell.create_window(window("settings")));
  // This window refuses to hide from the outset, whereas "main" can still hide when
  // hide_application is called and changes only inside the observer.
  ASSERT_OK(shell.set_can_hide("settings", false));
  bool observer_on_main = false;
  // The panel's will-hide hook keeps the panel on screen by clearing its flag just in time.
  shell.observe_application_will_hide([&] {
    observer_on_main = shell.on_main_thread();
    // The shell is called from within its own hide operation, on the main thread, so this call
    // must not wait for that thread. It works only if the flags are read after the observers have
    // run. If they were read before, "main" would be hidden like "note".
    EXPECT_OK(shell.set_can_hide("main", false));
  });

  ASSERT_OK(shell.hide_application());
  EXPECT_TRUE(observer_on_main);
  EXPECT_TRUE(shell.layer_state("main")->visible);
  EXPECT_FALSE(shell.layer_state("note")->visible);
  EXPECT_TRUE(shell.layer_state("settings")->visible);
}

TEST(FakeWindowLayer, AWindowThatIsNotMiniaturizableStaysWhenMinimised) {
  FakeShell shell;
  ASSERT_OK(shell.create_window(window("main")));
  ASSERT_OK(shell.set_miniaturizable("main", false));
  // Minimising succeeds even where the window does not allow it. The request simply has no effect,
  // so the returned status does not tell a caller whether the window was minimised.
  ASSERT_OK(shell.minimize_window("main"));
  EXPECT_FALSE(shell.layer_state("main")->minimized);
  ASSERT_OK(shell.set_miniaturizable("main", true));
  ASSERT_OK(shell.minimize_window("main"));
  EXPECT_TRUE(shell.layer_state("main")->minimized);
  // A minimised window also stops counting as visible.
  EXPECT_FALSE(shell.layer_state("main")->visible);
}

TEST(FakeWindowLayer, OtherApplicationsFullScreenCountsOnlyOnTheWindowsScreen) {
  FakeShell shell;
  // Two screens side by side: the first covers x from 0 to 1280, the second from 1280 to 3200.
  shell.set_monitors({monitor(rect(0, 0, 1280, 800)), monitor(rect(1280, 0, 1920, 1080))});
  ASSERT_OK(shell.create_window(window("main")));
  // The window spans x from 880 to 1280, so it lies wholly on the first screen and only touches
  // the edge of the second, where the full-screen window is.
  ASSERT_OK(shell.set_window_frame("main", rect(880, 100, 400, 600)));
  shell.set_other_application_fullscreen({rect(1280, 0, 1920, 1080)});
  EXPECT_FALSE(shell.other_application_fullscreen("main").value());

  // Mostly on the second screen now.
  ASSERT_OK(shell.set_window_frame("main", rect(1100, 100, 400, 600)));
  // The window now spans x from 1100 to 1500, with 180 points on the first screen and 220 on the
  // second. The larger share decides, so the second screen's full-screen window counts.
  EXPECT_TRUE(shell.other_application_fullscreen("main").value());

  // An empty list means that no other application is full screen, and the answer changes without
  // the window moving.
  shell.set_other_application_fullscreen({});
  EXPECT_FALSE(shell.other_application_fullscreen("main").value());
}

TEST(FullScreenRule, CoversTheScreenWithinTwoPoints) {
  const Rect screen = rect(1280, 0, 1920, 1080);
  // The limit of two points is inclusive: a start at 1282 is 2 away from 1280 and passes, while
  // 1282.5 is 2.5 away and fails. Being large enough is not sufficient, since 2000x1200 starting
  // at 1270 is 10 points off and fails as well.
  const struct {
    Rect window;
    bool covers;
  } cases[] = {
      {rect(1280, 0, 1920, 1080), true},      // exactly
      {rect(1282, -2, 1918, 1078), true},     // 2 points in on every measure
      {rect(1282.5, 0, 1920, 1080), false},   // starts too far right
      {rect(1280, 0, 1917.5, 1080), false},   // too narrow
      {rect(1280, 0, 1920, 1077.5), false},   // too short
      {rect(1270, -10, 2000, 1200), false},   // larger but starts elsewhere
      {rect(0, 0, 1280, 800), false},         // the other screen
  };
  for (const auto& c : cases) {
    EXPECT_EQ(covers_screen(c.window, screen), c.covers)
        << c.window.position.x << "," << c.window.position.y << " " << c.window.size.width << "x" << c.window.size.height;
  }
}

TEST(FullScreenRule, OnlyTheApplicationInFrontCounts) {
  // The process id that stands for this application. Windows carrying it must not count as another
  // application's.
  constexpr std::int64_t own = 100;
  const Rect screen = rect(0, 0, 1280, 800);
  const Rect full = screen;
  // The fields are the window id, the process id and the frame, followed by three flags that the
  // rows below use for full screen, minimised and desktop.
  ClientWindow ours{1, own, rect(880, 0, 400, 800), false, false, false};
  ClientWindow video{2, 200, full, true, false, false};
  // Shares process 200 with video, so focus on this small window still puts video's application in
  // front.
  ClientWindow toolbox{3, 200, rect(10, 10, 200, 200), false, false, false};
  ClientWindow other_video{4, 300, full, true, false, false};
  ClientWindow editor{5, 300, rect(100, 100, 600, 400), false, false, false};
  // Without a process id a window cannot be grouped with others. It counts when it is the active
  // window itself, and not when an editor of process 300 is active.
  ClientWindow no_pid_full{6, std::nullopt, full, true, false, false};
  ClientWindow hidden_video{7, 400, full, true, true, false};
  ClientWindow desktop{8, 500, full, true, false, true};
  // Covers the whole screen but lacks the full-screen flag, so geometry alone is not enough.
  ClientWindow maximised{9, 600, full, false, false, false};

  // The active value is a window id, not a process id: 3 means toolbox, and through it process
  // 200. With nothing active, or with an id such as 42 that is not in the list, there is no
  // application in front and the answer is false.
  const struct {
    const char* name;
    std::vector<ClientWindow> clients;
    std::optional<std::uint64_t> active;
    bool expected;
  } cases[] = {
      {"front application full screen", {ours, video}, 2, true},
      {"its full-screen window while another of its windows has focus", {ours, video, toolbox}, 3, true},
      {"we are in front", {ours, video}, 1, false},
      {"nothing active", {ours, video}, std::nullopt, false},
      {"active window not listed", {ours, video}, 42, false},
      {"a full-screen window of an application behind", {ours, other_video, toolbox}, 3, false},
      {"front application shows no full-screen window", {ours, other_video, editor, toolbox}, 3, false},
      {"unknown process: its own window full screen", {ours, no_pid_full}, 6, true},
      {"a window of an unknown process behind", {ours, no_pid_full, editor}, 5, false},
      {"minimised full-screen window", {ours, hidden_video}, 7, false},
      {"the desktop itself", {ours, desktop}, 8, false},
      {"covering but not full screen", {ours, maximised}, 9, false},
  };
  for (const auto& c : cases) {
    // The rule takes plain values, so it can be tried here without a window manager or a shell.
    EXPECT_EQ(other_application_fullscreen(c.clients, c.active, own, screen), c.expected) << c.name;
  }
}

}  // namespace
