/*
 * Drives the docking engine round by round against a test shell and a clock that the test moves. A
 * test sets the pointer, the policy or the window, runs some rounds, and reads back the frame,
 * visibility, events and log records. A change takes effect only in a later round or step, and
 * some behaviours count rounds, so the number and order of the calls are part of what is tested.
 * The engine also keeps state between rounds, such as a running drag or resize, a wait for a
 * frame, or a minimised window it has seen.
 */
#include <gtest/gtest.h>

#include "panel/docking/dock_frame_wait.hpp"
#include "panel/window_policy_rules.hpp"
#include "tests/unit/panel_docking/engine_fixture.hpp"

namespace velmora::panel {
namespace {

using std::chrono::milliseconds;

// kDockedRight covers x 900 to 1280 and y 25 to 800, so the first point is outside the panel and
// the second on it.
const Point kAwayLeft{300, 400};
const Point kOnPanel{1100, 400};

TEST_F(EngineTest, ARailPanelFoldsToItsRailOnTheSecondOutsideRoundAndStaysWhileThePointerIsOnIt) {
  point_at(kOnPanel);
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(frame(), kDockedRight);

  // A rail panel needs a second outside round before it folds, so a pointer that slips off for one
  // round leaves it open. The rail keeps the right edge: 1280 - 62 = 1218.
  point_at(kAwayLeft);
  round();
  EXPECT_EQ(frame(), kDockedRight) << "not on the first outside round";
  round();
  EXPECT_EQ(frame(), rect(1280 - 62, 25, 62, 775));
  EXPECT_EQ(count_events(kCollapsedEvent), 1);

  // Already a rail: later rounds leave it alone.
  round();
  round();
  EXPECT_EQ(count_events(kCollapsedEvent), 1);
}

TEST_F(EngineTest, ARailPanelNeverFoldsWhileSomethingKeepsItOpenOrAButtonIsHeld) {
  struct Case {
    const char* what;
    void (*arrange)(EngineTest&);
  };
  // Lambdas without captures convert to plain function pointers, which carry no this, so each case
  // is handed the fixture.
  const Case cases[] = {
      {"the editor window is open", [](EngineTest& t) { t.policy->editor_open.store(true); }},
      {"the page is in a modal interaction", [](EngineTest& t) { t.policy->ui_or_interaction_blocked.store(true); }},
      {"a reveal hold runs", [](EngineTest& t) { store_max_deadline_ms(*t.policy, 60'000, t.engine->now_ms()); }},
      {"a button is held", [](EngineTest& t) { t.point_at(kAwayLeft, platform::kLeftButton); }},
      {"automatic collapse is off", [](EngineTest& t) { t.policy->enabled.store(false); }},
      {"the page has not signed in", [](EngineTest& t) { t.policy->login_required.store(true); }},
      {"a left-rail mode panel is not at its edge", [](EngineTest& t) { t.set_mode(DockMode::LeftRail); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EngineTest& t = *this;
    (void)shell.set_window_frame(kMainWindowLabel, kDockedRight);
    // The cases share one fixture, so what an earlier case changed has to be undone before the
    // next is arranged.
    policy->editor_open.store(false);
    policy->ui_or_interaction_blocked.store(false);
    // store_max_deadline_ms can only raise the deadline, so the minute-long hold of an earlier
    // case has to be cleared by a direct store.
    policy->reveal_hold_until.store(0);
    policy->enabled.store(true);
    policy->login_required.store(false);
    set_mode(DockMode::Rail);
    point_at(kAwayLeft);
    c.arrange(t);
    // Four rounds are twice what a free rail panel needs to fold, so an unchanged frame is due to
    // the case.
    for (int i = 0; i < 4; ++i) round();
    EXPECT_EQ(frame(), kDockedRight);
  }
}

TEST_F(EngineTest, ATopRailFoldsToAClickableStripAlongItsTopAndKeepsItsSize) {
  set_mode(DockMode::TopRail);
  policy->always_on_top.store(false);
  const Rect top = rect(300, 25, 600, 400);
  ASSERT_TRUE(shell.set_window_frame(kMainWindowLabel, top));
  engine->scale.ui_scale_percent.store(150);
  point_at({100, 600});
  round();
  round();
  EXPECT_EQ(frame(), top);
  // Folding a top rail leaves the frame alone and is expressed by the region. The region is
  // relative to the window, so it begins at (0, 0) although the window is at (300, 25).
  const auto region = engine->region.get();
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->rail_rect, rect(0, 0, 600, 48));
  EXPECT_FALSE(region->panel_visible);
  EXPECT_TRUE(region->rail_horizontal);
  EXPECT_EQ(count_events(kCollapsedEvent), 1);

  // The strip takes clicks, the rest of the window lets them through.
  point_at({400, 60});
  ASSERT_TRUE(step());
  // No shape leaves the whole window clickable, and an empty list none of it. The pointer at y 60
  // is 60 - 25 = 35 points down, within the strip's 48; at y 200 it is 175 down. The shape follows
  // the pointer from step to step.
  EXPECT_EQ(main_window().input_shape, std::nullopt);
  point_at({400, 200});
  ASSERT_TRUE(step());
  EXPECT_EQ(main_window().input_shape, std::vector<Rect>{});
  EXPECT_EQ(main_window().level, platform::WindowLevel::floating) << "a folded rail floats";
}

TEST_F(EngineTest, AHiddenPanelIsOrderedOutWhenThePointerLeavesAndRevealedAtTheEdge) {
  set_mode(DockMode::RightHidden);
  point_at(kOnPanel);
  round();
  EXPECT_TRUE(main_window().visible);

  // A hidden mode takes the window off the screen instead of narrowing it, and does so on the
  // first outside round, not the second.
  point_at(kAwayLeft);
  round();
  EXPECT_FALSE(main_window().visible);
  EXPECT_TRUE(policy->collapsed.load());
  EXPECT_EQ(count_events(kCollapsedEvent), 1);

  // Column 1279 is the last one on the screen and lies in the reveal band. The reveal also starts
  // a hold, which keeps the panel from folding again at once.
  point_at({1279, 400});
  round();
  EXPECT_TRUE(main_window().visible);
  EXPECT_FALSE(policy->collapsed.load());
  EXPECT_TRUE(reveal_hold_active(*policy, engine->now_ms()));
  EXPECT_EQ(count_events(kExpandedEvent), 1);
}

TEST_F(EngineTest, AHiddenPanelDockedWideWaitsForTheWindowManagerBeforeTheOldFrameCanFoldIt) {
  set_mode(DockMode::RightHidden);
  // The dock asked for the wide panel; the window manager still reports the folded rail.
  const Rect rail = rect(1218, 25, 62, 775);
  ASSERT_TRUE(shell.set_window_frame(kMainWindowLabel, rail));
  // The pointer at x 1000 is inside the requested 900 to 1280 but left of the reported rail, which
  // starts at 1218. Judged by the reported frame it would be outside, and a hidden panel folds on
  // the first such round.
  engine->await_dock_frame(kDockedRight);
  point_at({1000, 400});  // over the panel asked for, outside the rail still reported
  round();
  round();
  EXPECT_TRUE(main_window().visible) << "folded by a frame the dock had already replaced";

  // Once reported, the panel folds as usual when the pointer leaves it.
  ASSERT_TRUE(shell.set_window_frame(kMainWindowLabel, kDockedRight));
  round();
  EXPECT_TRUE(main_window().visible);
  point_at(kAwayLeft);
  round();
  EXPECT_FALSE(main_window().visible);

  // A frame that never comes is waited for only until the deadline.
  point_at({1279, 400});
  round();
  ASSERT_TRUE(main_window().visible);
  ASSERT_TRUE(shell.set_window_frame(kMainWindowLabel, rail));
  engine->await_dock_frame(kDockedRight);
  point_at({1000, 400});
  // Once the deadline is reached the reported rail counts again, and the pointer at x 1000 is
  // outside it, so a single round folds the panel.
  clock.advance(std::chrono::milliseconds(kDockFrameWaitMs));
  round();
  EXPECT_FALSE(main_window().visible);
}

TEST_F(EngineTest, AFoldedHiddenPanelComesBackAsSoonAsTheEditorOpens) {
  set_mode(DockMode::RightHidden);
  point_at(kAwayLeft);
  round();
  ASSERT_FALSE(main_window().visible);
  // The pointer stays far from the edge, so only the editor flag can bring the panel back.
  policy->editor_open.store(true);
  round();
  EXPECT_TRUE(main_window().visible);
  EXPECT_EQ(count_events(kExpandedEvent), 1);
}

TEST_F(EngineTest, TakingTheHiddenPanelBackFromTheTaskbarAsksThePageToActivateAndHoldsItOpen) {
  struct Case {
    bool configured;
    bool login_required;
    bool payload;
    bool pending;
  };
  // The payload is true only when the page is configured and still needs a login. For the
  // unconfigured page it is false despite the login flag, and activation_pending records the
  // request.
  for (const Case c : {Case{true, false, false, false}, Case{true, true, true, false}, Case{false, true, false, true}}) {
    SCOPED_TRACE(testing::Message() << "configured " << c.configured << ", login " << c.login_required);
    shell.clear_events();
    policy->surface_configured.store(c.configured);
    policy->login_required.store(c.login_required);
    policy->activation_pending.store(false);
    // With hidden_to_dock set, a minimised window is only noted and no event goes out. Without it,
    // as in the next test, the engine brings the window straight back.
    policy->hidden_to_dock.store(true);
    ASSERT_TRUE(shell.minimize_window(kMainWindowLabel));
    ASSERT_TRUE(step());
    EXPECT_TRUE(engine->dock_minimised_seen.load());
    EXPECT_TRUE(shell.events().empty());

    ASSERT_TRUE(shell.unminimize_window(kMainWindowLabel));
    // Two steps are needed: the first sets dock_minimised_seen, and this one finds the window
    // back, clears both flags and sends the request.
    ASSERT_TRUE(step());
    EXPECT_FALSE(policy->hidden_to_dock.load());
    EXPECT_FALSE(engine->dock_minimised_seen.load());
    ASSERT_EQ(shell.events().size(), 1u);
    EXPECT_EQ(shell.events()[0].event, kRequestActivationEvent);
    EXPECT_EQ(shell.events()[0].payload, c.payload);
    EXPECT_EQ(policy->activation_pending.load(), c.pending);
    // The hold is still active after 3900 ms and over after 3900 + 200 = 4100 ms, so its end lies
    // between the two.
    clock.advance(milliseconds(3900));
    EXPECT_TRUE(reveal_hold_active(*policy, engine->now_ms()));
    clock.advance(milliseconds(200));
    EXPECT_FALSE(reveal_hold_active(*policy, engine->now_ms()));
  }
}

TEST_F(EngineTest, AMinimisedRailPanelIsBroughtBackAndAsksThePageToFold) {
  ASSERT_TRUE(shell.minimize_window(kMainWindowLabel));
  ASSERT_TRUE(step());
  EXPECT_FALSE(main_window().minimized);
  EXPECT_FALSE(main_window().can_hide);
  EXPECT_FALSE(main_window().miniaturizable);
  EXPECT_EQ(count_events(kRequestCollapseEvent), 1);

  set_mode(DockMode::RightHidden);
  // Whether the window can be hidden or minimised follows the mode, but only a step applies it to
  // the window.
  ASSERT_TRUE(step());
  EXPECT_TRUE(main_window().can_hide);
  EXPECT_TRUE(main_window().miniaturizable);
}

TEST_F(EngineTest, AnotherApplicationFullScreenOrdersThePanelOutOnTheNextHalfSecondTickAndItReturnsAfter) {
  policy->pause_edge_fullscreen.store(true);
  point_at(kOnPanel);
  round();
  shell.set_other_application_fullscreen({kScreen});
  bool hidden = false;
  // Seven rounds at the idle period of 80 ms span 560 ms, enough to include a half-second tick
  // wherever the first round falls.
  for (int i = 0; i < 7 && !hidden; ++i) {
    round();
    hidden = !main_window().visible;
  }
  EXPECT_TRUE(hidden) << "within 500 ms";
  // The pointer is still where the panel was, and that must not bring it back.
  for (int i = 0; i < 10; ++i) round();
  EXPECT_FALSE(main_window().visible) << "stays out while the other application is full screen";

  shell.set_other_application_fullscreen({});
  for (int i = 0; i < 7 && !main_window().visible; ++i) round();
  EXPECT_TRUE(main_window().visible);
  EXPECT_EQ(frame(), kDockedRight);
}

TEST_F(EngineTest, AWindowLostOffEveryScreenReturnsToTheRightEdgeAfterTwelveRounds) {
  ASSERT_TRUE(shell.set_window_frame(kMainWindowLabel, rect(-5000, 100, 380, 600)));
  point_at(kAwayLeft, platform::kRightButton);
  // The eleventh round must still leave the window alone and the twelfth moves it, even with a
  // button held. It keeps its y and size, and x becomes 1280 - 380 = 900.
  for (int i = 0; i < 11; ++i) round();
  EXPECT_EQ(frame().position.x, -5000);
  round();
  EXPECT_EQ(frame(), rect(900, 100, 380, 600));
}

TEST_F(EngineTest, AnEdgeResizeFollowsThePointerKeepsTheMinimumAndReportsItsEnd) {
  point_at({901, 400}, platform::kLeftButton);
  ASSERT_TRUE(engine->sessions.begin_resize({ResizeDirection::West, engine->now_ms(), kDockedRight, {901, 400}}));
  // A running resize shortens the poll period so that the window keeps up with the pointer; the
  // period is back at 80 ms once the resize has ended.
  EXPECT_EQ(poll->period(), milliseconds(16));

  // The change is taken from where the resize began: 700 - 901 = -201, so the left edge goes from
  // 900 to 699 and the width from 380 to 581, while the right edge stays at 1280.
  point_at({700, 400}, platform::kLeftButton);
  round(milliseconds(16));
  EXPECT_EQ(frame(), rect(699, 25, 581, 775));

  // The pointer is now 299 right of its start, which would leave a width of 81. The minimum of 360
  // applies, and the left edge gives way: 1280 - 360 = 920.
  point_at({1200, 400}, platform::kLeftButton);
  round(milliseconds(16));
  EXPECT_EQ(frame(), rect(920, 25, 360, 775)) << "never narrower than 360";
  EXPECT_EQ(count_events(kResizeFinishedEvent), 0);

  // The release is noticed by polling: the round that finds the button up ends the resize, sends
  // the event and writes the log record.
  point_at({1200, 400});
  round(milliseconds(16));
  EXPECT_FALSE(engine->sessions.interaction_in_progress());
  EXPECT_EQ(count_events(kResizeFinishedEvent), 1);
  const auto logged = records();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().event, "window.macos_resize_finished");
  EXPECT_EQ(logged.back().context,
            (nlohmann::json{{"dockMode", 0}, {"autoCollapse", true}, {"width", 360.0}, {"height", 775.0}, {"scale", 1.0}}));
  EXPECT_EQ(poll->period(), milliseconds(80));
}

TEST_F(EngineTest, AResizeHeldOpenEndsAfterTwoMinutesAndTheWindowStaysAsLastSet) {
  point_at({901, 400}, platform::kLeftButton);
  ASSERT_TRUE(engine->sessions.begin_resize({ResizeDirection::West, engine->now_ms(), kDockedRight, {901, 400}}));
  point_at({800, 400}, platform::kLeftButton);
  round(milliseconds(16));
  const Rect last = frame();
  // The time limit is checked before the pointer is followed, so the move to 600 has no effect.
  // Without a limit, a release that was never noticed would leave the window following the
  // pointer.
  clock.advance(milliseconds(120'000));
  point_at({600, 400}, platform::kLeftButton);
  round(milliseconds(16));
  EXPECT_EQ(frame(), last);
  EXPECT_FALSE(engine->sessions.interaction_in_progress());
}

TEST_F(EngineTest, ADragStopsAtTheRightEdgeGoesFreelyLeftAndReportsTheRelease) {
  point_at({1000, 30}, platform::kLeftButton);
  engine->sessions.begin_drag({kDockedRight, {1000, 30}});
  // Moving 200 to the right would push the panel past 1280, so x stays at 900.
  point_at({1200, 30}, platform::kLeftButton);
  round(milliseconds(16));
  EXPECT_EQ(frame(), kDockedRight) << "the right edge stops it";
  // The offset again counts from the start of the drag: -300 - 1000 = -1300, and 900 - 1300 =
  // -400. The distance lost at the right edge does not shift later positions.
  point_at({-300, 30}, platform::kLeftButton);
  round(milliseconds(16));
  EXPECT_EQ(frame().position.x, -400);
  EXPECT_EQ(count_events(kMoveFinishedEvent), 0);
  point_at({-300, 30});
  round(milliseconds(16));
  EXPECT_EQ(count_events(kMoveFinishedEvent), 1);
  EXPECT_FALSE(engine->sessions.interaction_in_progress());
}

TEST_F(EngineTest, TheStateIsLoggedOnTheThirtySecondTick) {
  point_at(kOnPanel);
  ASSERT_TRUE(step({.thirty_second_tick = true}));
  const auto logged = records();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].event, "window.macos_docking_state");
  const auto& context = logged[0].context;
  EXPECT_EQ(context["screenSize"], nlohmann::json({1280.0, 800.0}));
  // The 25 is the strip above the visible area, and 800 - 25 = 775 is the height of the docked
  // panel.
  EXPECT_EQ(context["workInsets"], nlohmann::json({0.0, 25.0, 0.0, 0.0}));
  EXPECT_EQ(context["panelSize"], nlohmann::json({380.0, 775.0}));
  EXPECT_EQ(context["nearRight"], true);
  EXPECT_EQ(context["cursorInside"], true);
  EXPECT_EQ(context["policy"]["ready"], true);
  EXPECT_EQ(context["policy"]["mode"], 0);
}

TEST_F(EngineTest, AStepFailsWithoutTouchingAnythingWhenTheWindowIsGoneOrNotOnTheMainThread) {
  // Called directly instead of through step(), the engine refuses with an error saying that AppKit
  // must run on the main thread. Once the window is destroyed, the error says that the native
  // window is closed, and the poll round returns false to end its loop.
  EXPECT_EQ(engine->docking_step({}).error(), "AppKit 必须在主线程运行");
  ASSERT_TRUE(shell.destroy_window(kMainWindowLabel));
  EXPECT_EQ(step().error(), "原生窗口已关闭");
  clock.advance(milliseconds(80));
  EXPECT_FALSE(poll->round()) << "the poll thread ends with the main window";
}

}  // namespace
}  // namespace velmora::panel
