// The main window's forms on the fake desktop: the login form, start-up, the signed-in panel,
// focus, hiding with and without the fade, the window layer, and the checks that come first.
#include "panel/surface/main_surface.hpp"
#include "panel/window_policy_rules.hpp"
#include "surface_fixture.hpp"

namespace velmora::panel::surface::testing {
namespace {

using platform::Rect;

// Adds a wait for the fade to the shared desktop. A running fade holds its own references to
// surface_->fade, so a use count of 1 means only the surface still owns it. The wait gives up
// after 3 s and returns false, so tests assert on it before they read the window's final state.
class MainSurfaceTest : public SurfaceTest {
 protected:
  // Waits for a running fade to end (its frames thread and posted steps are gone).
  bool fade_settled() { return eventually([this] { return surface_->fade.use_count() == 1; }); }
};

TEST_F(MainSurfaceTest, TheLoginFormIsACentredNormalWindow) {
  // The policy flags and window options start out opposite to what the login form needs, so each
  // one has to be changed by the call.
  policy().enabled = true;
  policy().hidden_to_dock = true;
  ASSERT_OK(shell_.set_skip_taskbar("main", true));
  ASSERT_OK(shell_.set_always_on_top("main", true));
  ASSERT_OK(show_login_window(context()));
  // x is (1280 − 460) / 2 = 410, and y is 24 + (776 − 680) / 2 = 72, counted from the top of the
  // work area rather than of the screen.
  EXPECT_EQ(frame(), (Rect{{410, 72}, {460, 680}})) << "centred on the work area";
  const auto main = window();
  EXPECT_TRUE(main.visible);
  EXPECT_TRUE(main.focused);
  EXPECT_FALSE(main.options.skip_taskbar);
  EXPECT_FALSE(main.options.always_on_top);
  EXPECT_EQ(main.level, platform::WindowLevel::normal);
  EXPECT_FALSE(policy().enabled);
  EXPECT_FALSE(policy().hidden_to_dock);
  EXPECT_EQ(policy().expanded_width, 460);
  EXPECT_TRUE(policy().surface_shown);
}

TEST_F(MainSurfaceTest, ALargeWindowIsPlacedNoLargerThanTheWorkArea) {
  // The frame is cut down to 1280 × 776, but the policy keeps the requested width of 2000.
  ASSERT_OK(prepare_main_after_login(context(), 2000, 2000));
  EXPECT_EQ(frame(), Rect(kWorkArea));
  EXPECT_FALSE(window().visible);
  EXPECT_EQ(policy().expanded_width, 2000);
  EXPECT_EQ(prepare_main_after_login(context(), 400, std::nan("")).error(), "无效的窗口尺寸");
}

TEST_F(MainSurfaceTest, StartUpRespectsAHiddenStartUnlessForced) {
  policy().hidden_to_dock = true;
  // Read before both calls. Together they raise the generation by one, although each of them
  // returns false.
  const auto generation = policy().surface_generation.load();
  EXPECT_EQ(prepare_main_for_startup(context(), false).value(), false);
  EXPECT_TRUE(window().visible) << "untouched";
  EXPECT_EQ(show_main_after_startup(context()).value(), false);
  EXPECT_EQ(policy().surface_generation, generation + 1);

  // Forcing overrides the hidden start: the window is prepared as a panel but stays invisible
  // until show_main_after_startup.
  EXPECT_EQ(prepare_main_for_startup(context(), true).value(), true);
  EXPECT_FALSE(window().visible);
  EXPECT_TRUE(window().options.skip_taskbar);
  EXPECT_TRUE(window().options.always_on_top) << "the stored always-on-top";
  // A collapsed panel makes the show return false and leaves the window invisible, yet
  // surface_shown still becomes true. Clearing the flag lets the next call show and focus it.
  policy().collapsed = true;
  EXPECT_EQ(show_main_after_startup(context()).value(), false);
  EXPECT_TRUE(policy().surface_shown) << "a collapsed panel counts as shown";
  EXPECT_FALSE(window().visible);
  policy().collapsed = false;
  EXPECT_EQ(show_main_after_startup(context()).value(), true);
  EXPECT_TRUE(window().visible);
  EXPECT_TRUE(window().focused);
}

TEST_F(MainSurfaceTest, HidingMarksThePanelHiddenAndClosesTheEditor) {
  platform::WindowOptions editor;
  editor.label = "todo-editor";
  ASSERT_OK(shell_.create_window(editor));
  policy().editor_open = true;
  policy().editor_close_grace = true;
  // With no choice of animation sent, the window is already ordered out when the call returns, so
  // the checks below need no wait.
  ASSERT_OK(hide_main(context(), std::nullopt));
  EXPECT_TRUE(policy().hidden_to_dock);
  EXPECT_FALSE(window().visible);
  EXPECT_FALSE(window("todo-editor").visible);
  EXPECT_FALSE(policy().editor_open);
  EXPECT_FALSE(policy().editor_close_grace);
}

// hidden_to_dock must stay false when the window could not be hidden, or the policy would disagree
// with the screen. An ordinary shell error passes through as it is; only the missing-window text
// is replaced.
TEST_F(MainSurfaceTest, AFailedHideLeavesThePanelNotHidden) {
  shell_.fail("hide_window", "boom");
  EXPECT_EQ(hide_main(context(), false).error(), "boom");
  EXPECT_FALSE(policy().hidden_to_dock);
  shell_.fail("hide_window", platform::window_missing_text("main"));
  EXPECT_EQ(hide_main(context(), false).error(), "原生窗口已关闭");
  EXPECT_FALSE(policy().hidden_to_dock);
}

TEST_F(MainSurfaceTest, AnAnimatedHideFadesOutThenOrdersTheWindowOut) {
  // Returns while the fade is still running. The window is ordered out at the end of the fade,
  // hence the wait before the second set of checks.
  ASSERT_OK(hide_main(context(), true));
  EXPECT_TRUE(surface_->fade->hiding());
  EXPECT_TRUE(window().visible) << "still fading";
  ASSERT_TRUE(fade_settled());
  EXPECT_FALSE(window().visible);
  EXPECT_EQ(window().opacity, 1) << "opaque again for the next show";
  EXPECT_FALSE(surface_->fade->hiding());
}

TEST_F(MainSurfaceTest, WithReducedMotionAnAnimatedHideIsImmediate) {
  // With reduced motion the hide completes inside the call, so there is no fade to wait for.
  shell_.set_reduce_motion(true);
  ASSERT_OK(hide_main(context(), true));
  EXPECT_FALSE(window().visible);
  EXPECT_EQ(window().opacity, 1);
  EXPECT_FALSE(surface_->fade->hiding());
}

TEST_F(MainSurfaceTest, AFocusDuringAFadeOutSupersedesIt) {
  ready(false);
  ASSERT_OK(hide_main(context(), true));
  // Comes before the fade-out has ended and begins a newer one. The older fade's finish then
  // returns false, and its step that would order the window out is skipped.
  ASSERT_OK(focus_main_window(context()));
  ASSERT_TRUE(fade_settled());
  EXPECT_TRUE(window().visible) << "the superseded fade-out did not order the window out";
  EXPECT_EQ(window().opacity, 1);
  EXPECT_FALSE(policy().hidden_to_dock);
}

TEST_F(MainSurfaceTest, FocusExpandsAHiddenModePanelAtItsEdgeAndTellsThePage) {
  ready(false);
  // The policy stores the mode as a std::uint8_t, hence the cast.
  policy().dock_mode = static_cast<std::uint8_t>(DockMode::RightHidden);
  policy().expanded_width = 420;
  policy().hidden_to_dock = true;
  policy().collapsed = true;
  ASSERT_OK(shell_.hide_window("main"));
  ASSERT_OK(focus_main_window(context()));
  EXPECT_TRUE(window().visible);
  // Flush with the right edge at the stored width: 1280 − 420 = 860. The top and the height are
  // kept.
  EXPECT_EQ(frame(), (Rect{{860, 60}, {420, 680}}));
  EXPECT_FALSE(policy().hidden_to_dock);
  EXPECT_FALSE(policy().collapsed);
  EXPECT_TRUE(reveal_hold_active(policy(), engine_->now_ms()));
  EXPECT_EQ(events("native-window-expanded").size(), 1u);
  EXPECT_EQ(events("focus-draft").size(), 1u);
  EXPECT_TRUE(policy().surface_shown);
  EXPECT_EQ(window().level, platform::WindowLevel::floating) << "always on top";
  ASSERT_TRUE(fade_settled());
}

TEST_F(MainSurfaceTest, FocusWidensARailPanelNarrowerThanAnExpandedOne) {
  ready(false);
  // Written straight into the policy, since configure_window_policy ignores widths below 360.
  // Focus then has to raise it to 360 itself, placing the window at 1280 − 360 = 920.
  policy().expanded_width = 300;
  ASSERT_OK(shell_.set_window_frame("main", Rect{{1218, 60}, {62, 680}}));
  ASSERT_OK(focus_main_window(context()));
  EXPECT_EQ(frame(), (Rect{{920, 60}, {360, 680}})) << "at least 360 wide, at the right edge";
  ASSERT_TRUE(fade_settled());
}

// While the panel is hidden the choice goes into the policy and is returned as set, but the
// window's level is not touched.
TEST_F(MainSurfaceTest, TheDesktopLayerWaitsWhileHidden) {
  policy().hidden_to_dock = true;
  EXPECT_EQ(set_desktop_layer(context(), true).value(), true);
  EXPECT_TRUE(policy().always_on_top);
  EXPECT_EQ(window().level, platform::WindowLevel::normal) << "only recorded";
  policy().hidden_to_dock = false;
  // Goes through false first, so the following true is a real change from the value recorded
  // above.
  EXPECT_EQ(set_desktop_layer(context(), false).value(), false);
  EXPECT_EQ(set_desktop_layer(context(), true).value(), true);
  EXPECT_EQ(window().level, platform::WindowLevel::floating);
  EXPECT_TRUE(window().on_all_workspaces);
}

TEST_F(MainSurfaceTest, EveryCommandNeedsTheMainWindow) {
  ASSERT_OK(shell_.destroy_window("main"));
  const std::string missing = "主窗口不存在";
  EXPECT_EQ(show_login_window(context()).error(), missing);
  EXPECT_EQ(minimize_login_window(shell_).error(), missing);
  EXPECT_EQ(prepare_main_for_startup(context(), false).error(), missing);
  EXPECT_EQ(show_main_after_startup(context()).error(), missing);
  EXPECT_EQ(prepare_main_after_login(context(), 400, 600).error(), missing);
  EXPECT_EQ(show_main_after_login(context()).error(), missing);
  EXPECT_EQ(show_main_window(context()).error(), missing);
  EXPECT_EQ(focus_main_window(context()).error(), missing);
  EXPECT_EQ(hide_main(context(), true).error(), missing);
  EXPECT_EQ(set_desktop_layer(context(), false).error(), missing);
  // hide_main would have set hidden_to_dock, and set_desktop_layer(false) would have cleared
  // always_on_top, so the two flags show that the window is looked up before the policy is
  // written.
  EXPECT_FALSE(policy().hidden_to_dock) << "checked before anything changes";
  EXPECT_TRUE(policy().always_on_top);
}

TEST_F(MainSurfaceTest, TheShownPanelIsPlacedAtItsWidthAndTheLoginFormCanMinimise) {
  ASSERT_OK(show_main_window(context()));
  // Centred at a width of 480: (1280 − 480) / 2 = 400 across and 24 + (776 − 680) / 2 = 72 down.
  EXPECT_EQ(frame(), (Rect{{400, 72}, {480, 680}}));
  EXPECT_TRUE(window().visible);
  EXPECT_TRUE(window().options.skip_taskbar);
  EXPECT_EQ(policy().expanded_width, 480);
  // Takes the shell alone, with no policy. It also clears the skip_taskbar that showing the panel
  // had set, so the minimised window keeps an entry in the taskbar.
  ASSERT_OK(minimize_login_window(shell_));
  EXPECT_TRUE(window().minimized);
  EXPECT_FALSE(window().options.skip_taskbar);
}

}  // namespace
}  // namespace velmora::panel::surface::testing
