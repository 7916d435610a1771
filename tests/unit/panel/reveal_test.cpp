/*
 * Checks the geometry behind a panel that hides at a screen edge: whether the window sits at the
 * edge its mode uses, whether the pointer rests in the thin band that reveals it, and whether a
 * fast movement has jumped right over that band. Each test runs a table of cases through one
 * function and prints the case on failure. Docking is measured against the visible area, the other
 * two against the full screen frame. DockMode::Rail has to answer no to all three.
 */
#include <gtest/gtest.h>

#include <optional>

#include "panel/geometry/reveal.hpp"

namespace velmora::panel {
namespace {

// The visible area starts 25 points lower than the screen, so the top edge cases show which
// rectangle is used: docking is measured from y 25, a crossing from y 0.
const Rect kFrame = rect(0, 0, 1280, 800);
const Rect kVisible = rect(0, 25, 1280, 750);

TEST(HiddenEdge, DockedWithinFourPointsSidewaysAndTwoAtTheTop) {
  struct Case {
    DockMode mode;
    Rect window;
    bool docked;
  };
  // The gap counts in both directions: 996 + 280 = 1276 is 4 short of the right edge at 1280 and
  // 1004 + 280 = 1284 is 4 past it, and both are docked, while 995 leaves 5 and is not. The top
  // allows 2 points from y 25, so 27 passes and 28 fails. The Rail row is flush with the right
  // edge and still answers false.
  const Case cases[] = {
      {DockMode::RightHidden, rect(1000, 100, 280, 600), true},  {DockMode::RightHidden, rect(996, 100, 280, 600), true},
      {DockMode::RightHidden, rect(995, 100, 280, 600), false},  {DockMode::RightHidden, rect(1004, 100, 280, 600), true},
      {DockMode::LeftHidden, rect(4, 100, 280, 600), true},      {DockMode::LeftHidden, rect(5, 100, 280, 600), false},
      {DockMode::LeftHidden, rect(-4, 100, 280, 600), true},     {DockMode::TopHidden, rect(300, 27, 500, 300), true},
      {DockMode::TopHidden, rect(300, 28, 500, 300), false},     {DockMode::Rail, rect(1000, 100, 280, 600), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(docked_at_hidden_edge(c.mode, c.window, kVisible), c.docked)
        << dock_mode_text(c.mode) << " x=" << c.window.position.x << " y=" << c.window.position.y;
  }
}

TEST(RevealBand, FourPointsAlongTheEdgeWithinTheWindowsSpan) {
  struct Case {
    const char* what;
    DockMode mode;
    Rect window;
    Point pointer;
    bool in_band;
  };
  const Rect right = rect(1000, 100, 280, 600);
  const Rect left = rect(0, 100, 280, 600);
  const Rect top = rect(300, 25, 500, 300);
  // The bounds are half open: column 1279 is in the band and 1280 is not, and on the left 3 is in
  // and 4 is out. The top band begins at the screen's first row but ends 4 below the window's own
  // top, at 25 + 4 = 29, so it also covers the 25 rows above the window.
  const Case cases[] = {
      {"right: in the band", DockMode::RightHidden, right, {1277, 300}, true},
      {"right: the screen's last column", DockMode::RightHidden, right, {1279, 699}, true},
      {"right: 5 points in", DockMode::RightHidden, right, {1275, 300}, false},
      {"right: above the window's span", DockMode::RightHidden, right, {1279, 50}, false},
      {"right: past the screen", DockMode::RightHidden, right, {1280, 300}, false},
      {"left: in the band", DockMode::LeftHidden, left, {3, 300}, true},
      {"left: 4 points in", DockMode::LeftHidden, left, {4, 300}, false},
      {"top: the band reaches 4 below the window's top", DockMode::TopHidden, top, {400, 28}, true},
      {"top: the screen's first row", DockMode::TopHidden, top, {400, 0}, true},
      {"top: below the band", DockMode::TopHidden, top, {400, 29}, false},
      {"top: beside the window", DockMode::TopHidden, top, {299, 10}, false},
      {"rail modes have no band", DockMode::Rail, right, {1279, 300}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_reveal_band(c.mode, c.window, kFrame, c.pointer), c.in_band) << c.what;
  }
}

TEST(HeadingPrediction, AFastCrossingWithinTheSpanReveals) {
  const Rect right = rect(1000, 100, 280, 600);
  const Rect left = rect(0, 100, 280, 600);
  const Rect top = rect(300, 0, 500, 300);
  // The default frame keeps both samples on the same screen; one row overrides it to give the
  // earlier sample another screen.
  auto sample = [](DockMode mode, Point p, std::uint64_t t, Rect frame = kFrame) {
    return PointerSample{frame, p, mode, t};
  };
  struct Case {
    const char* what;
    std::optional<PointerSample> previous;
    PointerSample current;
    Rect window;
    bool crosses;
  };
  const auto rh = DockMode::RightHidden;
  // The crossing point lies on the line between the samples: from (1200, 300) to (1300, 320) the
  // edge at 1280 is 80/100 of the way, so y = 300 + 0.8 × 20 = 316, inside the window's 100 to
  // 700. From (1200, 50) to (1300, 60) it is 58, above the window. The earlier sample must be on
  // the screen and the later one beyond the edge, at most 200 ms apart, with mode and frame
  // unchanged.
  const Case cases[] = {
      {"right: crossing at y 316", sample(rh, {1200, 300}, 1000), sample(rh, {1300, 320}, 1050), right, true},
      {"right: 200 ms apart still counts", sample(rh, {1200, 300}, 1000), sample(rh, {1300, 320}, 1200), right, true},
      {"right: 201 ms apart is stale", sample(rh, {1200, 300}, 1000), sample(rh, {1300, 320}, 1201), right, false},
      {"right: crossing above the window", sample(rh, {1200, 50}, 1000), sample(rh, {1300, 60}, 1050), right, false},
      {"right: both samples off the screen", sample(rh, {1290, 300}, 1000), sample(rh, {1300, 300}, 1050), right,
       false},
      {"right: both on the screen", sample(rh, {1200, 300}, 1000), sample(rh, {1279, 300}, 1050), right, false},
      {"the mode changed", sample(DockMode::LeftHidden, {1200, 300}, 1000), sample(rh, {1300, 320}, 1050), right,
       false},
      {"the screen changed", sample(rh, {1200, 300}, 1000, rect(0, 0, 1920, 1080)), sample(rh, {1300, 320}, 1050),
       right, false},
      {"no previous sample", std::nullopt, sample(rh, {1300, 320}, 1050), right, false},
      {"left: crossing outwards", sample(DockMode::LeftHidden, {50, 300}, 1000),
       sample(DockMode::LeftHidden, {-30, 300}, 1080), left, true},
      {"top: crossing at x 416", sample(DockMode::TopHidden, {400, 40}, 1000),
       sample(DockMode::TopHidden, {420, -10}, 1016), top, true},
      {"rail modes never predict", sample(DockMode::Rail, {1200, 300}, 1000), sample(DockMode::Rail, {1300, 320}, 1050),
       right, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(heading_crosses_edge(c.previous, c.current, c.window), c.crosses) << c.what;
  }
}

}  // namespace
}  // namespace velmora::panel
