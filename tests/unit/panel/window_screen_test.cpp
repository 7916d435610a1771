/*
 * Checks how a window is assigned to a screen and when it counts as lost. The largest overlap
 * wins, then the nearer centre, then the later screen in the list. An overlap of at most 100
 * square points is treated as none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "panel/geometry/window_screen.hpp"

namespace velmora::panel {
namespace {

ScreenInfo screen(double x, double y, double w, double h) { return {rect(x, y, w, h), rect(x, y + 25, w, h - 25), 1}; }

TEST(WindowScreen, LargestOverlapThenNearerCentreThenLaterScreen) {
  struct Case {
    const char* what;
    std::vector<ScreenInfo> screens;
    Rect window;
    std::size_t chosen;
  };
  // A window from x 800 to 1200 puts 200 × 200 = 40000 square points on each screen, so the
  // centres decide: (1000, 400) is 500 from (1500, 400) but about 640 from (500, 800). A window
  // that touches no screen ties at zero and is decided the same way.
  const Case cases[] = {
      {"mostly on the second", {screen(0, 0, 1000, 800), screen(1000, 0, 1000, 800)}, rect(900, 100, 400, 300), 1},
      {"mostly on the first", {screen(0, 0, 1000, 800), screen(1000, 0, 1000, 800)}, rect(700, 100, 400, 300), 0},
      // Equal halves on screens of different height: the shorter screen's centre is nearer.
      {"equal overlap, nearer centre",
       {screen(0, 0, 1000, 1600), screen(1000, 0, 1000, 800)},
       rect(800, 300, 400, 200),
       1},
      {"equal overlap, nearer centre first",
       {screen(0, 0, 1000, 800), screen(1000, 0, 1000, 1600)},
       rect(800, 300, 400, 200),
       0},
      {"complete tie", {screen(0, 0, 1000, 800), screen(1000, 0, 1000, 800)}, rect(800, 300, 400, 200), 1},
      {"off every screen, nearer centre", {screen(0, 0, 1000, 800), screen(1000, 0, 1000, 800)}, rect(-5000, 0, 400, 300), 0},
      {"one screen", {screen(0, 0, 1000, 800)}, rect(5000, 5000, 10, 10), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_screen_index(c.screens, c.window), c.chosen) << c.what;
  }
  EXPECT_EQ(window_screen_index({}, rect(0, 0, 10, 10)), std::nullopt);
}

TEST(WindowScreen, OffScreenMeansNoOverlapAbove100SquarePoints) {
  const std::vector<ScreenInfo> screens{screen(0, 0, 1000, 800)};
  EXPECT_TRUE(window_off_screen(screens, rect(-5000, 0, 400, 300)));
  // Both windows lie in the top 25 rows, outside the visible area, so the 110 in the next check
  // shows that the overlap is measured against the full frame.
  EXPECT_TRUE(window_off_screen(screens, rect(990, 0, 400, 10)));   // 10 × 10 = 100
  EXPECT_FALSE(window_off_screen(screens, rect(990, 0, 400, 11)));  // 110
  EXPECT_TRUE(window_off_screen({}, rect(0, 0, 400, 300)));
}

}  // namespace
}  // namespace velmora::panel
