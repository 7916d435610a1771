/*
 * Runs the commands for click regions, resizes and drags against a DockingEngine on the fake
 * shell, then looks at what they leave in the engine's region, its sessions and the window's input
 * shape. An empty input shape lets every click through, while no shape at all gives the window
 * every click. The shape depends on where the pointer is when a command or step runs, so tests
 * place the pointer first. Commands turn a request down either by answering false or by returning
 * an error text, and the two can leave different state behind.
 */
#include <gtest/gtest.h>

#include "panel/docking/native_move_commands.hpp"
#include "panel/docking/region_commands.hpp"
#include "panel/window_policy_rules.hpp"
#include "tests/unit/panel_docking/engine_fixture.hpp"

namespace velmora::panel {
namespace {

// A collapsed right rail of two tabs, in a page half the window's size.
RegionRequest two_tabs() {
  // The viewport is 190 × 387.5 for a window of 380 × 775, so one page unit is two screen points.
  RegionRequest request;
  request.rail_top = 0;
  request.rail_height = 300;
  request.rail_width = 31;
  request.panel_visible = false;
  request.rail_on_right = true;
  request.viewport_width = 190;
  request.viewport_height = 387.5;
  // The first four numbers of a shape are x, y, width and height. The tabs cover y 10 to 50 and 60
  // to 100, which leaves a gap of 10 between them.
  request.rail_shapes = std::vector<std::vector<double>>{{160, 10, 30, 40, 6, 0, 0, 6}, {160, 60, 30, 40, 6, 0, 0, 6}};
  return request;
}

using CommandTest = EngineTest;

TEST_F(CommandTest, ATabRegionLetsClicksThroughBetweenTabsAndKeepsThemOnATab) {
  // The window's top is at 25 and the page scale is 2, so page y 55 becomes screen y 135, inside
  // the gap from 50 to 60.
  point_at({1280 - 40, 25 + 2 * 55});  // page (180, 55): between the tabs
  ASSERT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, two_tabs(), false), true);
  EXPECT_EQ(main_window().input_shape, std::vector<Rect>{});
  point_at({1280 - 40, 25 + 2 * 30});  // page (180, 30): on the first tab
  // Moving the pointer does not change the shape by itself; the step compares it with the stored
  // region again and gives the clicks back.
  ASSERT_TRUE(step());
  EXPECT_EQ(main_window().input_shape, std::nullopt);
}

TEST_F(CommandTest, ARegionRequestDuringALayoutTransitionAnswersFalseAndChangesNothing) {
  ASSERT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, two_tabs(), false), true);
  const auto before = engine->region.get();
  // 5000 ms ahead on the engine's own clock, so the transition is still running when the next
  // request comes.
  policy->transition_until.store(engine->now_ms() + 5000);
  auto moved = two_tabs();
  // A different rail position, so a request that slipped through would show up in rail_rect.
  moved.rail_top = 50;
  EXPECT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, moved, false), false);
  EXPECT_EQ(engine->region.get()->rail_rect, before->rail_rect);
}

TEST_F(CommandTest, ARailThatDoesNotFitTheViewportClearsTheRegionAndAnswersFalse) {
  struct Case {
    const char* what;
    void (*change)(RegionRequest&);
  };
  // In the last case the rail starts at 159.6 and is 31 wide, so it ends at 190.6 in a viewport of
  // 190.
  const Case cases[] = {
      {"an empty viewport width", [](RegionRequest& r) { r.viewport_width = 0; }},
      {"a negative viewport height", [](RegionRequest& r) { r.viewport_height = -1; }},
      {"a rail past the viewport by 0.6", [](RegionRequest& r) { r.rail_left = 190 - 31 + 0.6; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The pointer is outside the window, so the valid region first makes the shape empty. Only
    // then does the missing shape at the end prove that the refusal reset it. The setup is
    // repeated per case because each case clears the region.
    point_at({100, 400});
    ASSERT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, two_tabs(), false), true);
    ASSERT_EQ(main_window().input_shape, std::vector<Rect>{});
    auto request = two_tabs();
    c.change(request);
    EXPECT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, request, false), false);
    EXPECT_FALSE(engine->region.get().has_value());
    EXPECT_EQ(main_window().input_shape, std::nullopt) << "the window takes every click again";
  }
}

// Unlike a rail that does not fit, a request that ends in an error leaves the earlier region in
// force.
TEST_F(CommandTest, AFailedRegionRequestKeepsThePreviousRegion) {
  ASSERT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, two_tabs(), false), true);
  const auto before = engine->region.get();

  auto too_many = two_tabs();
  // Every shape here is well formed by itself, so it is their number that gets the request
  // refused.
  too_many.rail_shapes = std::vector<std::vector<double>>(257, {160, 10, 30, 40, 0, 0, 0, 0});
  EXPECT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, too_many, false).error(), "页签绘制范围无效");

  auto bad_overlay = two_tabs();
  bad_overlay.floating_bounds = std::vector<double>{0, 0, 10};
  EXPECT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, bad_overlay, false).error(), "无效的便签浮层尺寸");

  auto not_retainable = two_tabs();
  // The last argument asks to retain the region of a folded rail, which contradicts a visible
  // panel.
  not_retainable.panel_visible = true;
  EXPECT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, not_retainable, true).error(),
            "收起页签缺少有效的窗口交互区域");

  EXPECT_EQ(set_window_interactive_region(*engine, "ghost", two_tabs(), false).error(), "窗口不存在：ghost");
  ASSERT_TRUE(engine->region.get().has_value());
  EXPECT_EQ(engine->region.get()->rail_shapes.size(), before->rail_shapes.size());
  EXPECT_EQ(engine->region.get()->rail_rect, before->rail_rect);
}

TEST_F(CommandTest, ARetainedSideRailRegionIsAcceptedOnlyWhileThePageFoldsItsOwnRail) {
  policy->webview_side_rail_collapse.store(true);
  EXPECT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, two_tabs(), true), true);
  set_mode(DockMode::TopRail);
  // The command returns std::expected, so this checks for an error, not for the answer false. The
  // mode is the only change since the accepted request.
  EXPECT_FALSE(set_window_interactive_region(*engine, kMainWindowLabel, two_tabs(), true));
}

TEST_F(CommandTest, ClearingTheRegionGivesTheWindowEveryClickAgain) {
  point_at({100, 400});
  ASSERT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, two_tabs(), false), true);
  ASSERT_TRUE(clear_window_interactive_region(*engine, kMainWindowLabel));
  EXPECT_FALSE(engine->region.get().has_value());
  EXPECT_EQ(main_window().input_shape, std::nullopt);
  EXPECT_EQ(clear_window_interactive_region(*engine, "ghost").error(), "窗口不存在：ghost");
}

TEST_F(CommandTest, AResizeIsRefusedWithItsTextAndLeavesNoSession) {
  // This window must exist, so that the "note-1" case fails for being the wrong window and not for
  // being missing.
  platform::WindowOptions note;
  note.label = "note-1";
  ASSERT_TRUE(shell.create_window(note));
  struct Case {
    const char* label;
    std::optional<std::string> direction;
    unsigned buttons;
    const char* text;
  };
  // Each case has one thing wrong: the window, the direction or the button. A resize needs the
  // left button down when it begins, so the right button is treated like none.
  const Case cases[] = {
      {"ghost", "West", platform::kLeftButton, "窗口不存在：ghost"},
      {"note-1", "West", platform::kLeftButton, "只能调整主面板大小"},
      {"main", std::nullopt, platform::kLeftButton, "缺少缩放方向"},
      {"main", "Up", platform::kLeftButton, "无效的缩放方向"},
      {"main", "West", 0, "WINDOW_RESIZE_CANCELLED"},
      {"main", "West", platform::kRightButton, "WINDOW_RESIZE_CANCELLED"},
  };
  for (const auto& c : cases) {
    point_at({901, 400}, c.buttons);
    const auto began = prepare_main_window_resize(*engine, c.label, c.direction);
    ASSERT_FALSE(began) << c.text;
    EXPECT_EQ(began.error(), c.text);
    EXPECT_FALSE(engine->sessions.interaction_in_progress()) << c.text;
    // A flag left raised would make a later step report the end of a resize that never began.
    EXPECT_FALSE(engine->sessions.resize_finished_pending.load()) << c.text;
  }
}

TEST_F(CommandTest, AResizeBeginsOnceWithTheWindowTakingClicksAndCanBeCancelled) {
  // Starts with clicks passing through the window, so the missing shape after the resize begins is
  // the resize's own doing.
  point_at({100, 400});
  ASSERT_EQ(set_window_interactive_region(*engine, kMainWindowLabel, two_tabs(), false), true);
  ASSERT_EQ(main_window().input_shape, std::vector<Rect>{});
  point_at({901, 400}, platform::kLeftButton);
  ASSERT_EQ(prepare_main_window_resize(*engine, "main", "NorthWest"), true);
  EXPECT_EQ(main_window().input_shape, std::nullopt);
  EXPECT_EQ(engine->sessions.resize()->start_frame, kDockedRight);
  EXPECT_EQ(prepare_main_window_resize(*engine, "main", "West").error(), "窗口正在缩放");

  // Cancelling through another window is refused and must not end the running session, which the
  // next line checks.
  EXPECT_EQ(cancel_main_window_resize(*engine, "note-1").error(), "只能调整主面板大小");
  EXPECT_TRUE(engine->sessions.interaction_in_progress());
  ASSERT_TRUE(cancel_main_window_resize(*engine, "main"));
  EXPECT_FALSE(engine->sessions.interaction_in_progress());
}

TEST_F(CommandTest, ADragRemembersWhereTheWindowAndThePointerStarted) {
  point_at({1000, 30}, platform::kLeftButton);
  ASSERT_TRUE(start_main_window_drag(*engine));
  const auto drag = engine->sessions.drag();
  ASSERT_TRUE(drag.has_value());
  EXPECT_EQ(drag->start_frame, kDockedRight);
  EXPECT_EQ(drag->start_mouse, (Point{1000, 30}));

  // Starting a drag needs the window's frame, so once the window is gone the command answers with
  // an error.
  ASSERT_TRUE(shell.destroy_window(kMainWindowLabel));
  EXPECT_EQ(start_main_window_drag(*engine).error(), "窗口不存在：main");
}

}  // namespace
}  // namespace velmora::panel
