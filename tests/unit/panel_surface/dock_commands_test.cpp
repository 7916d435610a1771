// The dock commands on the fake desktop: frames per dock mode flush with the work area, the metrics
// read back, the policy the page configures, and the checks that come before any window change.
#include <cmath>
#include <limits>

#include "panel/surface/dock_commands.hpp"
#include "panel/window_policy_rules.hpp"
#include "surface_fixture.hpp"

namespace velmora::panel::surface::testing {
namespace {

using platform::Rect;

// Drives dock_window and configure_window_policy against one policy and one engine, so settings
// made early in a test still hold for its later calls. googletest builds a new fixture for each
// TEST_F, so nothing carries over between tests.
class DockCommandsTest : public SurfaceTest {
 protected:
  // Sends the request with the engine's own clock. Tests that assert exact deadlines call
  // configure_window_policy directly with a fixed time instead.
  void configure(PolicyRequest request) {
    configure_window_policy(policy(), engine_->scale, request, engine_->now_ms());
  }
  // With ui_scale left out, the request carries no percentage and the stored scale stays as it
  // was.
  void use_mode(const char* mode, std::optional<double> ui_scale = std::nullopt) {
    configure({.enabled = true, .expanded_width = 500, .dock_mode = mode, .ui_scale_percent = ui_scale});
  }
  auto dock(DockRequest request) { return dock_window(context(), request); }
};

// The window starts at x 700 to 1200, y 60, on a work area of x 0 to 1280, y 24 to 800. Side modes
// keep the top at 60 and move to an edge: 1280 − 400 = 880 on the right, 0 on the left. Top modes
// keep x at 700 and move the top to 24.
TEST_F(DockCommandsTest, DocksFlushWithTheWorkAreaInEveryMode) {
  struct Case {
    const char* mode;
    bool expanded;
    double ui_scale;
    Rect expected;
  } cases[] = {
      {"rail", true, 100, {{880, 60}, {400, 600}}},
      {"rail", false, 100, {{1218, 60}, {62, 600}}},
      {"left-rail", false, 150, {{0, 60}, {93, 600}}},  // 62 × 1.5
      {"left-hidden", true, 100, {{0, 60}, {400, 600}}},
      {"right-hidden", true, 100, {{880, 60}, {400, 600}}},
      {"top-rail", true, 100, {{700, 24}, {400, 600}}},
      {"top-hidden", true, 100, {{700, 24}, {400, 600}}},
  };
  for (const auto& c : cases) {
    // Each row sends its scale because an absent one would leave the 150 of an earlier row in
    // force.
    use_mode(c.mode, c.ui_scale);
    auto metrics = dock({.label = "main", .expanded = c.expanded, .width = 400, .height = 600});
    // ASSERT stops the test before the metrics are dereferenced on a failure. The message is only
    // evaluated on failure too, so error() is not read from a result that holds a value.
    ASSERT_TRUE(metrics) << c.mode << ": " << metrics.error();
    EXPECT_EQ(frame(), c.expected) << c.mode << (c.expanded ? " expanded" : " collapsed");
    EXPECT_EQ((*metrics)["left"], c.expected.position.x) << c.mode;
    EXPECT_EQ((*metrics)["width"], c.expected.size.width) << c.mode;
    EXPECT_EQ((*metrics)["workTop"], 24.0);
    EXPECT_EQ((*metrics)["workHeight"], 776.0);
    // True for the right-hand modes, such as 1218 + 62 = 1280, and false for the top ones, where
    // 700 + 400 = 1100.
    EXPECT_EQ((*metrics)["nearRightEdge"], c.expected.position.x + c.expected.size.width == 1280) << c.mode;
    EXPECT_EQ((*metrics)["nearLeftEdge"], c.expected.position.x == 0) << c.mode;
    // Restore the start position for the next mode.
    ASSERT_OK(shell_.set_window_frame("main", Rect{{700, 60}, {500, 680}}));
  }
}

// top_rail_left arrives in physical pixels and is divided by the monitor's scale: 600 / 2 = 300.
// The second value gives 4000 / 2 = 2000, which is held to 1280 − 400 = 880 so the panel's right
// side stays on the work area.
TEST_F(DockCommandsTest, ATopRailPlacedInPhysicalPixelsOnADoubleScaleScreen) {
  shell_.set_monitors({platform::Monitor{"hidpi", kScreen, kWorkArea, 2, true}});
  use_mode("top-rail");
  ASSERT_OK(dock({.label = "main", .expanded = true, .width = 400, .height = 600, .top_rail_left = 600}));
  EXPECT_EQ(frame().position, (platform::Point{300, 24}));
  ASSERT_OK(dock({.label = "main", .expanded = true, .width = 400, .height = 600, .top_rail_left = 4000}));
  EXPECT_EQ(frame().position.x, 880) << "held inside the work area";
}

// In a hidden mode a collapse leaves no rail: the policy is marked collapsed and the window
// becomes invisible. The returned left of 880 is that of the expanded frame.
TEST_F(DockCommandsTest, AHiddenModeCollapsesByOrderingTheWindowOut) {
  use_mode("right-hidden");
  ASSERT_OK(dock({.label = "main", .expanded = true, .width = 400, .height = 600}));
  auto metrics = dock({.label = "main", .expanded = false, .width = 400, .height = 600});
  ASSERT_OK(metrics);
  EXPECT_TRUE(policy().collapsed);
  EXPECT_FALSE(window().visible);
  EXPECT_EQ((*metrics)["left"], 880.0) << "the metrics read before it went";
  ASSERT_OK(dock({.label = "main", .expanded = true, .width = 400, .height = 600}));
  EXPECT_FALSE(policy().collapsed);
}

// The call succeeds rather than failing, and reports the frame as it stands: still 400 wide, not
// the 62 of a collapsed rail.
TEST_F(DockCommandsTest, ACollapseWhileAButtonIsHeldChangesNothing) {
  use_mode("rail");
  ASSERT_OK(dock({.label = "main", .expanded = true, .width = 400, .height = 600}));
  // Pressed only after the expanding dock, so that one takes effect and the collapse alone meets
  // the held button.
  shell_.set_pressed_buttons(platform::kLeftButton);
  auto metrics = dock({.label = "main", .expanded = false, .width = 400, .height = 600});
  ASSERT_OK(metrics);
  EXPECT_EQ(frame(), (Rect{{880, 60}, {400, 600}}));
  EXPECT_EQ((*metrics)["width"], 400.0);
  EXPECT_EQ((*metrics)["leftButtonDown"], true);
}

TEST_F(DockCommandsTest, ArgumentsAreCheckedBeforeAnyWindowChange) {
  use_mode("rail");
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // Each pair has one bad side. 1e-320 is the subtle one: it is finite and greater than zero but
  // subnormal, so a check for a positive finite number alone would let it through.
  const std::pair<double, double> sizes[] = {{0, 600}, {-5, 600}, {nan, 600}, {inf, 600},
                                             {400, -1}, {400, nan}, {400, 0}, {400, 1e-320}};
  for (const auto& [width, height] : sizes) {
    auto docked = dock({.label = "main", .expanded = true, .width = width, .height = height});
    EXPECT_EQ(docked.error(), "无效的窗口尺寸") << width << " × " << height;
  }
  // Still the fixture's starting frame after all the refused calls.
  EXPECT_EQ(frame(), (Rect{{700, 60}, {500, 680}}));
  EXPECT_EQ(dock({.label = "nowhere", .expanded = true, .width = 400, .height = 600}).error(), "窗口不存在：nowhere");
  EXPECT_EQ(widget_metrics(context(), "nowhere").error(), "窗口不存在：nowhere");
  EXPECT_EQ(snap_collapsed_window(context(), "nowhere").error(), "窗口不存在：nowhere");
  EXPECT_EQ(auto_collapse_window(context(), "nowhere", true).error(), "窗口不存在：nowhere");
  EXPECT_EQ(ensure_widget_visible(context(), "nowhere").error(), "窗口不存在：nowhere");
}

// The shell's text for a missing window is turned into the message for a closed native window, so
// the caller does not see the shell's wording.
TEST_F(DockCommandsTest, AWindowGoneWhileDockingIsAClosedNativeWindow) {
  use_mode("right-hidden");
  shell_.fail("hide_window", platform::window_missing_text("main"));
  EXPECT_EQ(dock({.label = "main", .expanded = false, .width = 400, .height = 600}).error(), "原生窗口已关闭");
}

// During a native resize the three requests answer differently: a side-rail resize is an error, a
// plain collapse succeeds without touching the frame, and an auto-collapse returns false.
TEST_F(DockCommandsTest, ASideRailResizeWaitsForANativeResizeToEnd) {
  use_mode("rail");
  ASSERT_OK(engine_->sessions.begin_resize({}));
  EXPECT_EQ(dock({.label = "main", .expanded = true, .width = 400, .height = 600, .resize_side_rail = true}).error(),
            "面板正在调整大小");
  auto unchanged = dock({.label = "main", .expanded = false, .width = 400, .height = 600});
  ASSERT_OK(unchanged);
  EXPECT_EQ(frame(), (Rect{{700, 60}, {500, 680}}));
  EXPECT_FALSE(auto_collapse_window(context(), "main", true).value());
  engine_->sessions.end_resize();
}

// The snapped width is the side-rail width plus 6: 80 gives 86. A width of 0 must not be clamped
// to the minimum of 48, which would give 48 + 6 = 54; it falls back to the default 62. The height
// stays at 680.
TEST_F(DockCommandsTest, TheSnappedRailSitsFlushOnItsEdge) {
  use_mode("left-rail");
  configure({.enabled = true, .expanded_width = 500, .dock_mode = "left-rail", .side_rail_width = 0});
  ASSERT_OK(snap_collapsed_window(context(), "main"));
  EXPECT_EQ(frame(), (Rect{{0, 60}, {62, 680}})) << "a side-rail width of 0 is not set: 62, not 54";
  configure({.enabled = true, .expanded_width = 500, .dock_mode = "left-rail", .side_rail_width = 80});
  ASSERT_OK(snap_collapsed_window(context(), "main"));
  EXPECT_EQ(frame().size.width, 86);
}

TEST_F(DockCommandsTest, ThePolicyTakesClampedValuesAndKeepsWhatWasNotSent) {
  // Out-of-range values are treated in two ways: an expanded width under 360 is dropped and the
  // old 500 kept, while the scale and the side rail are clamped, 250 to 200 and 30 to 48.
  configure({.enabled = false, .expanded_width = 300, .ui_scale_percent = 250, .side_rail_width = 30});
  EXPECT_FALSE(policy().enabled);
  EXPECT_EQ(policy().expanded_width, 500) << "below 360 is ignored";
  EXPECT_EQ(engine_->scale.ui_scale_percent, 200);
  EXPECT_EQ(engine_->scale.side_rail_width, 48);
  // 150.5 becomes 151, where rounding halves to even would give 150. The NaN row depends on the
  // row before it: NaN is ignored, so 151 remains.
  const std::pair<double, int> percents[] = {{99.5, 100}, {150.5, 151}, {std::nan(""), 151}};
  for (const auto& [sent, stored] : percents) {
    configure({.enabled = true, .expanded_width = 420, .ui_scale_percent = sent});
    EXPECT_EQ(engine_->scale.ui_scale_percent, stored) << sent;
  }
  EXPECT_EQ(policy().expanded_width, 420);
  configure({.enabled = true, .expanded_width = 420, .side_rail_width = 200});
  EXPECT_EQ(engine_->scale.side_rail_width, 144);

  configure({.enabled = true, .expanded_width = 420, .dock_mode = "rail"});
  // Set by hand to show that only a real change of mode clears it. "bottom" reads as rail, the
  // current mode, so the flag survives; right-hidden differs and resets it.
  policy().collapsed = true;
  configure({.enabled = true, .expanded_width = 420, .dock_mode = "bottom"});
  EXPECT_TRUE(policy().collapsed) << "an unknown mode reads as rail: no change";
  configure({.enabled = true, .expanded_width = 420, .dock_mode = "right-hidden"});
  EXPECT_FALSE(policy().collapsed);
  EXPECT_EQ(dock_mode_of(policy()), DockMode::RightHidden);

  configure({.enabled = true, .expanded_width = 420, .suspended = true, .pause_edge_fullscreen = true});
  EXPECT_TRUE(policy().ui_or_interaction_blocked);
  EXPECT_TRUE(policy().pause_edge_fullscreen);
  configure({.enabled = true, .expanded_width = 420});
  EXPECT_TRUE(policy().ui_or_interaction_blocked) << "absent: unchanged";
  EXPECT_TRUE(policy().pause_edge_fullscreen);
}

TEST_F(DockCommandsTest, ATransitionEndingEarlyHoldsThePanelBriefly) {
  const std::uint64_t now = 1'000'000;
  // Starting a transition sets a deadline 5000 ms ahead, here 1,005,000.
  configure_window_policy(policy(), engine_->scale, {.enabled = true, .expanded_width = 500, .transitioning = true}, now);
  EXPECT_EQ(policy().transition_until, now + 5000);
  // Ended at 1,000,100, before the deadline, the transition is cleared and the panel is held for
  // 300 ms more, until 1,000,400.
  configure_window_policy(policy(), engine_->scale, {.enabled = true, .expanded_width = 500, .transitioning = false},
                          now + 100);
  EXPECT_EQ(policy().transition_until, 0u);
  EXPECT_EQ(policy().reveal_hold_until, now + 400);
  // A transition already over ends without a hold.
  policy().reveal_hold_until = 0;
  // The deadline is now 1,000,000 and the end comes at 1,000,100, so the transition had already
  // run out and the hold stays at 0.
  policy().transition_until = now;
  configure_window_policy(policy(), engine_->scale, {.enabled = true, .expanded_width = 500, .transitioning = false},
                          now + 100);
  EXPECT_EQ(policy().reveal_hold_until, 0u);
}

TEST_F(DockCommandsTest, AutoCollapseLeavesASideRailThePageFoldsItself) {
  // Marks the surface configured, shown and signed in, which leaves the page's own settings as the
  // reason for the refusals below. Both come back as false, not as errors.
  ready(false);
  configure({.enabled = true, .expanded_width = 500, .webview_side_rail_collapse = true, .dock_mode = "rail"});
  EXPECT_FALSE(auto_collapse_window(context(), "main", true).value());
  configure({.enabled = true, .expanded_width = 500, .suspended = true, .dock_mode = "rail"});
  EXPECT_FALSE(auto_collapse_window(context(), "main", true).value()) << "blocked by the page's interaction";
}

}  // namespace
}  // namespace velmora::panel::surface::testing
