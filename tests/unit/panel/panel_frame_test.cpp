/*
 * Checks the arithmetic that places the panel window: docked per mode, resized by an edge or
 * corner, and dragged. Each table row gives a start and the exact frame expected on the screen
 * defined by kArea. The three calculations treat the screen differently. Docking and dragging hold
 * the position against the visible frame but cut the size to the whole screen, whereas resizing
 * keeps the entire frame within the visible one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>

#include "panel/geometry/panel_frame.hpp"

namespace velmora::platform {
// Failure messages name the frame.
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  // GoogleTest finds this operator by argument-dependent lookup, which is why it has to sit in the
  // namespace of Rect.
  return out << '{' << r.position.x << ", " << r.position.y << ", " << r.size.width << ", " << r.size.height << '}';
}
}  // namespace velmora::platform

namespace velmora::panel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 1280 × 800 screen with a 25-point bar at the top: the visible frame is {0, 25, 1280, 750}.
const Rect kArea = rect(0, 25, 1280, 750);

TEST(RailPanelGeometry, FramesPerModeExpandedAndCollapsed) {
  struct Case {
    const char* what;
    DockMode mode;
    bool expanded;
    std::optional<double> rail_width;
    Point origin;
    Size size;
    double scale;
    Rect frame;
  };
  // The visible frame ends at x 1280 and y 775. The first row therefore gets x = 1280 - 500 = 780
  // and y = 775 - 680 = 95 in place of 100. Collapsed rails are 62 × scale wide when no width is
  // set, otherwise the clamped width plus 6 × scale: 80 + 12 = 92 puts x at 1188. Hidden modes
  // collapse to a strip of 56 at scale 1.
  const Case cases[] = {
      {"rail expanded: flush right, y held above the bottom", DockMode::Rail, true, {}, {100, 100}, {500, 680}, 1,
       rect(780, 95, 500, 680)},
      {"rail collapsed to 62", DockMode::Rail, false, {}, {100, 60}, {500, 680}, 1, rect(1218, 60, 62, 680)},
      {"left-rail collapsed at 150 %", DockMode::LeftRail, false, {}, {700, 60}, {500, 680}, 1.5, rect(0, 60, 93, 680)},
      {"a side-rail width of 0 is not set", DockMode::LeftRail, false, 0.0, {700, 60}, {500, 680}, 1.5,
       rect(0, 60, 93, 680)},
      {"side-rail width 80 at 200 %", DockMode::Rail, false, 80.0, {0, 60}, {500, 680}, 2, rect(1188, 60, 92, 680)},
      {"side-rail width clamped to 48", DockMode::Rail, false, 10.0, {0, 60}, {500, 680}, 1, rect(1226, 60, 54, 680)},
      {"right-hidden collapsed strip", DockMode::RightHidden, false, {}, {0, 60}, {500, 680}, 1,
       rect(1224, 60, 56, 680)},
      {"left-hidden expanded", DockMode::LeftHidden, true, {}, {900, 60}, {500, 680}, 1, rect(0, 60, 500, 680)},
      {"top-hidden expanded: at the top, x held inside", DockMode::TopHidden, true, {}, {2000, 400}, {500, 300}, 1,
       rect(780, 25, 500, 300)},
      {"top-hidden collapsed keeps its y", DockMode::TopHidden, false, {}, {-50, 400}, {500, 300}, 1,
       rect(0, 400, 56, 300)},
      {"top-rail collapsed keeps its width", DockMode::TopRail, false, {}, {300, 400}, {500, 60}, 1,
       rect(300, 25, 500, 60)},
      {"larger than the screen", DockMode::Rail, true, {}, {0, 100}, {2000, 900}, 1, rect(0, 25, 1280, 800)},
      {"degenerate size", DockMode::Rail, true, {}, {0, 100}, {0, -5}, 1, rect(1279, 100, 1, 1)},
      {"scale above 2 counts as 2", DockMode::Rail, false, {}, {0, 60}, {500, 680}, 3, rect(1156, 60, 124, 680)},
      {"NaN scale counts as 1", DockMode::Rail, false, {}, {0, 60}, {500, 680}, kNaN, rect(1218, 60, 62, 680)},
  };
  for (const auto& c : cases) {
    // The 800 is the height of the whole screen, passed beside the visible frame of 750. It limits
    // the window's height, which is why the row with a height of 900 expects 800 and not 750.
    const PanelFrameRequest request{kArea, c.mode, c.expanded, c.rail_width, c.origin, 800, c.size, c.scale};
    EXPECT_EQ(rail_panel_geometry(request), c.frame) << c.what;
  }
}

TEST(ResizeFrame, DirectionNames) {
  EXPECT_EQ(parse_resize_direction("NorthEast"), ResizeDirection::NorthEast);
  EXPECT_EQ(parse_resize_direction("West"), ResizeDirection::West);
  // Names are matched exactly; a repeated word or a space between two words gives no direction.
  for (const char* text : {"north", "Up", "", "NorthNorth", "South West"}) {
    EXPECT_EQ(parse_resize_direction(text), std::nullopt) << text;
  }
}

TEST(ResizeFrame, KeepsTheMinimumAndTheVisibleFrame) {
  struct Case {
    const char* what;
    Rect start;
    ResizeDirection direction;
    double dx, dy;
    Rect frame;
  };
  const Rect docked = rect(780, 95, 500, 680);
  // The edge opposite the dragged one stays put. West by 300 would leave 1280 - 1080 = 200, so the
  // width becomes 360 and x = 1280 - 360 = 920. NorthEast moves the top to 695, leaving 80 above
  // the bottom at 775, so the minimum of 300 sets the top to 475, while the width of 200 grows to
  // 360 from the fixed x of 780.
  const Case cases[] = {
      {"East stops at the visible right", docked, ResizeDirection::East, 100, 0, rect(780, 95, 500, 680)},
      {"West never narrower than 360", docked, ResizeDirection::West, 300, 0, rect(920, 95, 360, 680)},
      {"West stops at the visible left", docked, ResizeDirection::West, -1000, 0, rect(0, 95, 1280, 680)},
      {"North stops at the visible top", docked, ResizeDirection::North, 0, -200, rect(780, 25, 500, 750)},
      {"South stops at the visible bottom", docked, ResizeDirection::South, 0, 100, rect(780, 95, 500, 680)},
      {"SouthWest: both words apply", docked, ResizeDirection::SouthWest, 50, -500, rect(830, 95, 450, 300)},
      {"NorthEast: both minimums", docked, ResizeDirection::NorthEast, -300, 600, rect(780, 475, 360, 300)},
      {"a start larger than the screen is brought inside", rect(-100, 0, 2000, 1000), ResizeDirection::East, 0, 0,
       rect(0, 25, 1280, 750)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resize_frame(c.start, kArea, c.dx, c.dy, kPanelMinimumSize, c.direction), c.frame) << c.what;
  }
  // A minimum larger than the screen is limited to it rather than pushing the window past an edge.
  EXPECT_EQ(resize_frame(rect(0, 0, 300, 200), rect(0, 0, 300, 200), 100, 0, kPanelMinimumSize, ResizeDirection::West),
            rect(0, 0, 300, 200));
}

TEST(DragFrame, StopsAtTheDockingEdgeOnly) {
  struct Case {
    const char* what;
    DockMode mode;
    Rect start;
    Point pointer;
    Rect frame;
  };
  const Rect start = rect(780, 95, 500, 680);
  // The window moves by the pointer's distance from {900, 110}. Going to x 1100 would put the
  // frame at 980 and its right edge at 1480, so a right-docked rail stops at 780. Going to x 100
  // gives 780 - 800 = -20, which stands for Rail but becomes 0 for LeftRail.
  const Case cases[] = {
      {"rail: stops at the right edge", DockMode::Rail, start, {1100, 110}, rect(780, 95, 500, 680)},
      {"rail: left is not limited", DockMode::Rail, start, {100, 110}, rect(-20, 95, 500, 680)},
      {"left-rail: stops at the left edge", DockMode::LeftRail, start, {100, 110}, rect(0, 95, 500, 680)},
      {"left-hidden: right is not limited", DockMode::LeftHidden, start, {1500, 110}, rect(1380, 95, 500, 680)},
      {"held below the visible top", DockMode::TopHidden, start, {900, 0}, rect(780, 25, 500, 680)},
      {"larger than the screen is cut to it", DockMode::Rail, rect(0, 0, 2000, 900), {1000, 115}, rect(0, 25, 1280, 800)},
  };
  for (const auto& c : cases) {
    // The full screen rectangle limits the size to 1280 × 800, while kArea supplies the edges, so
    // a top of 5 becomes 25.
    EXPECT_EQ(drag_frame(c.start, {900, 110}, c.pointer, rect(0, 0, 1280, 800), kArea, c.mode), c.frame) << c.what;
  }
}

}  // namespace
}  // namespace velmora::panel
