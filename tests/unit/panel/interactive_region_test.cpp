/*
 * Checks which screen points a panel window takes as its own and which it lets through. A
 * RegionRequest in page units goes to build_interactive_region, which scales it to the window's
 * size and answers with an error, an empty result or a region. That region, in window points, is
 * then passed to point_in_interactive_region together with the window's screen frame and a screen
 * point. Malformed overlays or tabs are errors, while a rail that does not fit gives the empty
 * result. The empty result still has a meaning for the hit test: the whole window takes clicks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "panel/geometry/interactive_region.hpp"

namespace velmora::panel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A collapsed rail of two rounded tabs on the right, described by a page of 100 × 400 in a window
// of twice that size at (1000, 100).
RegionRequest two_tabs() {
  // The left edge of the rail is left unset. With rail_on_right it comes from the viewport, 100 -
  // 50 = 50 on the page, which doubles to the 100 expected of rail_rect below.
  RegionRequest request;
  request.rail_top = 0;
  request.rail_height = 400;
  request.rail_width = 50;
  request.rail_on_right = true;
  request.viewport_width = 100;
  request.viewport_height = 400;
  request.rail_shapes = std::vector<std::vector<double>>{{55, 10, 40, 60, 8, 8, 8, 8}, {55, 90, 40, 60, 8, 8, 8, 8}};
  return request;
}
const Rect kTabsWindow = rect(1000, 100, 200, 800);

// A point at `distance` from the centre of the first tab's top-left corner (126, 36 in window
// points, radius 16), towards the corner.
Point towards_top_left_corner(double distance) {
  // Equal steps in x and y make the offset diagonal, so dividing by √2 keeps its length equal to
  // distance.
  const double step = distance / std::sqrt(2.0);
  return {1000 + 126 - step, 100 + 36 - step};
}

TEST(InteractiveRegion, TabsLetClicksThroughBetweenThemAndOutsideTheirCorners) {
  // The result has two layers: the outer one holds an error text or an answer, the inner one a
  // region or nothing. Both must be checked before the region is read.
  const auto region = build_interactive_region(two_tabs(), kTabsWindow.size);
  ASSERT_TRUE(region.has_value()) << region.error();
  ASSERT_TRUE(region->has_value());
  EXPECT_EQ((*region)->rail_rect, rect(100, 0, 100, 800));
  struct Case {
    const char* what;
    Point point;
    bool inside;
  };
  // In window points the first tab is {110, 20, 80, 120} and the second starts at y 180, so y 260
  // on the screen, 160 in the window, falls in the gap from 140 to 180. Around the corner arc of
  // radius 16 there is some slack: a distance of 16.4 still counts as inside, 17 does not.
  const Case cases[] = {
      {"the first tab", {1150, 180}, true},
      {"the second tab", {1150, 360}, true},
      {"between the tabs, on the rail", {1150, 260}, false},
      {"left of the rail, panel hidden", {1020, 180}, false},
      {"0.4 outside the arc", towards_top_left_corner(16.4), true},
      {"1 outside the arc", towards_top_left_corner(17), false},
      {"the tab's corner pixel", {1110.5, 120.5}, false},
      {"outside the window", {999, 180}, false},
  };
  for (const auto& c : cases) {
    // The region is relative to the window and the point to the screen, so the frame has to be the
    // one whose size built the region.
    EXPECT_EQ(point_in_interactive_region(*region, kTabsWindow, c.point), c.inside) << c.what;
  }
}

TEST(InteractiveRegion, PanelSideAndFloatingOverlay) {
  const Rect window = rect(0, 0, 400, 600);
  // No viewport is set here, so the page counts as large as the window and the scale is 1 unless
  // adjust sets one.
  auto build = [&](auto adjust) {
    RegionRequest request;
    request.rail_height = 600;
    request.rail_width = 60;
    adjust(request);
    auto region = build_interactive_region(request, window.size);
    // The lambda returns a value, so ASSERT_TRUE, which does a plain return, would not compile
    // here. The next line falls back to a default region so that a failure is never dereferenced.
    EXPECT_TRUE(region && *region);
    return region && *region ? **region : InteractiveRegion{};
  };
  const auto left_rail_panel = build([](RegionRequest& r) { r.panel_visible = true; });
  const auto left_rail_only = build([](RegionRequest&) {});
  const auto right_rail_panel = build([](RegionRequest& r) {
    r.panel_visible = true;
    r.rail_on_right = true;
  });
  const auto top_rail_panel = build([](RegionRequest& r) {
    r.panel_visible = true;
    r.rail_horizontal = true;
    r.rail_width = 400;
    r.rail_height = 32;
  });
  // A page of 200 × 300: the overlay and the rail are doubled; an overlay keeps no tab shapes.
  const auto overlay = build([](RegionRequest& r) {
    r.rail_height = 300;
    r.rail_width = 30;
    r.viewport_width = 200;
    r.viewport_height = 300;
    // Doubled, the bounds are {-20, 40, 200, 100}. The expected x of 0 with the width still 200
    // shows that the overlay is moved inside the window and not cut.
    r.floating_bounds = std::vector<double>{-10, 20, 100, 50};
    r.rail_shapes = std::vector<std::vector<double>>{{0, 0, 30, 30, 0, 0, 0, 0}};
  });
  EXPECT_EQ(overlay.floating_bounds, rect(0, 40, 200, 100));
  EXPECT_TRUE(overlay.rail_shapes.empty());

  struct Case {
    const char* what;
    // Refers to the regions built above, which outlive the table.
    const InteractiveRegion& region;
    Point point;
    bool inside;
  };
  const Case cases[] = {
      {"left rail", left_rail_panel, {30, 300}, true},
      {"right of a left rail, panel shown", left_rail_panel, {399, 599}, true},
      {"right of a left rail, panel hidden", left_rail_only, {200, 300}, false},
      {"left of a right rail, panel shown", right_rail_panel, {100, 300}, true},
      {"below a top rail, panel shown", top_rail_panel, {100, 100}, true},
      {"in the overlay", overlay, {100, 80}, true},
      {"in the doubled rail", overlay, {50, 500}, true},
      {"beside the overlay", overlay, {300, 500}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(point_in_interactive_region(c.region, window, c.point), c.inside) << c.what;
  }
  // Without a region the window frame alone decides. Its right edge is excluded: x 399 is inside
  // and x 400 is outside.
  EXPECT_TRUE(point_in_interactive_region(std::nullopt, window, {399, 599}));
  EXPECT_FALSE(point_in_interactive_region(std::nullopt, window, {400, 300}));
}

// The folded top rail keeps its strip clickable and lets everything below through.
TEST(InteractiveRegion, CollapsedTopRailStripIsTheRail) {
  const Rect window = rect(100, 0, 800, 600);
  // The strip is 32 points high per unit of scale, so 32 × 1.5 = 48. The window starts at x 100,
  // which puts the screen point x 899 at 799, just within the width of 800.
  const auto region = collapsed_top_rail_region(800, 1.5);
  EXPECT_EQ(region.rail_rect, rect(0, 0, 800, 48));
  EXPECT_FALSE(region.panel_visible);
  EXPECT_TRUE(point_in_interactive_region(region, window, {500, 10}));
  EXPECT_TRUE(point_in_interactive_region(region, window, {899, 47.5}));
  EXPECT_FALSE(point_in_interactive_region(region, window, {500, 60}));
}

// A rail that does not fit the viewport clears the region (nullopt) rather than failing.
TEST(InteractiveRegion, RailOutsideTheViewportClearsTheRegion) {
  struct Case {
    const char* what;
    void (*adjust)(RegionRequest&);
    bool fits;
  };
  // Sideways, 0.4 of overshoot passes and 0.6 does not: 50.4 + 50 = 100.4 against a viewport of
  // 100. Downwards the slack is larger and includes its limit, as 402 against 400 passes and 402.5
  // fails. A top of -1 gets no such slack.
  const Case cases[] = {
      {"0.4 past the right edge", [](RegionRequest& r) { r.rail_left = 50.4; }, true},
      {"0.6 past the right edge", [](RegionRequest& r) { r.rail_left = 50.6; }, false},
      {"0.4 left of the viewport", [](RegionRequest& r) { r.rail_left = -0.4; }, true},
      {"0.6 left of the viewport", [](RegionRequest& r) { r.rail_left = -0.6; }, false},
      {"2 below the viewport", [](RegionRequest& r) { r.rail_height = 402; }, true},
      {"2.5 below the viewport", [](RegionRequest& r) { r.rail_height = 402.5; }, false},
      {"zero rail width", [](RegionRequest& r) { r.rail_width = 0; }, false},
      {"zero rail height", [](RegionRequest& r) { r.rail_height = 0; }, false},
      {"negative rail top", [](RegionRequest& r) { r.rail_top = -1; }, false},
      {"NaN rail top", [](RegionRequest& r) { r.rail_top = kNaN; }, false},
      {"zero viewport width", [](RegionRequest& r) {
         // The rail sticks out of this viewport by no more than 0.5, so the case is aimed at the
         // zero width itself, which cannot serve as a divisor for the scale.
         r.viewport_width = 0.0;
         r.rail_left = 0.0;
         r.rail_width = 0.5;
       }, false},
      {"negative viewport height", [](RegionRequest& r) {
         // The rail's bottom lies 1.5 past this viewport, within the slack of 2 below, so the
         // negative height itself must be refused.
         r.viewport_height = -1.0;
         r.rail_height = 0.5;
       }, false},
      {"infinite viewport", [](RegionRequest& r) { r.viewport_width = std::numeric_limits<double>::infinity(); }, false},
  };
  for (const auto& c : cases) {
    // The adjustments change the request, so each case starts from a fresh one.
    auto request = two_tabs();
    c.adjust(request);
    const auto region = build_interactive_region(request, kTabsWindow.size);
    // A rail that does not fit must still arrive as an answer, so the outer layer is checked
    // before the inner one.
    ASSERT_TRUE(region.has_value()) << c.what << ": " << region.error();
    EXPECT_EQ(region->has_value(), c.fits) << c.what;
  }
  // Without a viewport the window's size stands in; an empty window cannot be divided by.
  auto request = two_tabs();
  request.viewport_width.reset();
  request.viewport_height.reset();
  // The tabs are dropped and the rail made 0.5 wide to keep other grounds for refusal out of the
  // way of the zero window width.
  request.rail_shapes.reset();
  request.rail_on_right = false;
  request.rail_width = 0.5;
  const auto empty = build_interactive_region(request, {0, 400});
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->has_value());
}

TEST(InteractiveRegion, MalformedOverlayOrTabsAreErrors) {
  struct Case {
    const char* what;
    void (*adjust)(RegionRequest&);
    const char* error;
  };
  // The cases that push a tab add it behind two good ones, so one malformed tab is enough to
  // refuse the whole request.
  const Case cases[] = {
      {"overlay of 3 numbers", [](RegionRequest& r) { r.floating_bounds = std::vector<double>{0, 0, 10}; },
       "无效的便签浮层尺寸"},
      {"overlay without width", [](RegionRequest& r) { r.floating_bounds = std::vector<double>{0, 0, 0, 10}; },
       "无效的便签浮层尺寸"},
      {"overlay with NaN", [](RegionRequest& r) { r.floating_bounds = std::vector<double>{kNaN, 0, 10, 10}; },
       "无效的便签浮层尺寸"},
      {"257 tabs",
       [](RegionRequest& r) { r.rail_shapes = std::vector<std::vector<double>>(257, {55, 10, 40, 60, 8, 8, 8, 8}); },
       "页签绘制范围无效"},
      {"a tab of 7 numbers", [](RegionRequest& r) { r.rail_shapes->push_back({55, 10, 40, 60, 8, 8, 8}); },
       "页签绘制范围无效"},
      {"a negative radius", [](RegionRequest& r) { r.rail_shapes->push_back({55, 10, 40, 60, 8, -1, 8, 8}); },
       "页签绘制范围无效"},
      {"a tab without height", [](RegionRequest& r) { r.rail_shapes->push_back({55, 10, 40, 0, 8, 8, 8, 8}); },
       "页签绘制范围无效"},
  };
  for (const auto& c : cases) {
    auto request = two_tabs();
    c.adjust(request);
    const auto region = build_interactive_region(request, kTabsWindow.size);
    // Unlike a rail that does not fit, these requests must fill the outer error, whose exact text
    // is compared.
    ASSERT_FALSE(region.has_value()) << c.what;
    EXPECT_EQ(region.error(), c.error) << c.what;
  }
  // 256 tabs are accepted; tabs beside a shown panel are not read at all.
  auto many = two_tabs();
  // The limit concerns the count alone: 256 identical, overlapping tabs are no error.
  many.rail_shapes = std::vector<std::vector<double>>(256, {55, 10, 40, 60, 8, 8, 8, 8});
  EXPECT_TRUE(build_interactive_region(many, kTabsWindow.size).has_value());
  auto shown = two_tabs();
  shown.panel_visible = true;
  // Three numbers would be refused if the panel were hidden, so getting a region here proves that
  // the list was skipped.
  shown.rail_shapes->push_back({1, 2, 3});
  const auto region = build_interactive_region(shown, kTabsWindow.size);
  ASSERT_TRUE(region && *region);
  EXPECT_TRUE((*region)->rail_shapes.empty());
}

}  // namespace
}  // namespace velmora::panel
