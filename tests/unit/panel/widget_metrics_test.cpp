/*
 * Checks the measurements taken from a window frame, its screen, the pointer and the button mask,
 * and the JSON written from them. compute_widget_metrics gathers the values and
 * widget_metrics_json puts them out in a fixed key order. physical_coordinate is tested by itself
 * with inputs that do not fit a 32-bit integer.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "panel/geometry/widget_metrics.hpp"

namespace velmora::panel {
namespace {

TEST(WidgetMetrics, PhysicalCoordinatesRoundHalfAwayFromZeroAndSaturate) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    double points, scale;
    std::int32_t physical;
  };
  // 100.25 × 2 = 200.5 becomes 201 and its negative -201, so halves move away from zero on both
  // sides. 1.5e9 × 2 = 3e9 is above the limit of 2147483647 and is clamped. Converting such a
  // value, an infinity or a NaN straight to an integer is undefined in C++, so NaN needs an answer
  // of its own, 0.
  const Case cases[] = {
      {100.25, 2, 201},  {-100.25, 2, -201}, {2.5, 1, 3},       {-2.5, 1, -3},     {1.4, 1, 1},
      {3e9, 1, kMax},    {-3e9, 1, kMin},    {1.5e9, 2, kMax},  {std::numeric_limits<double>::infinity(), 1, kMax},
      {std::numeric_limits<double>::quiet_NaN(), 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(physical_coordinate(c.points, c.scale), c.physical) << c.points << " × " << c.scale;
  }
}

TEST(WidgetMetrics, KeysInTheirOrder) {
  const ScreenInfo screen{rect(0, 0, 1280, 800), rect(0, 25, 1280, 750), 2};
  const auto json = widget_metrics_json(compute_widget_metrics(rect(1000, 100, 276, 600), screen, {0, 0}, 0, {}));
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  // The list is not alphabetical, so a JSON object that sorts its keys would fail here even with
  // the right values.
  const std::vector<std::string> expected{
      "left",     "top",         "physicalLeft", "physicalTop",    "clientLeftGap", "clientRightGap",
      "width",    "height",      "workLeft",     "workTop",        "workWidth",     "workHeight",
      "scaleFactor", "cursorInside", "leftButtonDown", "anyButtonDown", "nearRightEdge", "nearLeftEdge",
  };
  EXPECT_EQ(keys, expected);
  // The physical pair is multiplied by the scale of 2, while workTop stays in points. The panel
  // ends at 1000 + 276 = 1276, and 4 points from the edge at 1280 still count as near.
  EXPECT_EQ(json["physicalLeft"], 2000);
  EXPECT_EQ(json["physicalTop"], 200);
  EXPECT_EQ(json["clientLeftGap"], 0);
  EXPECT_EQ(json["workTop"], 25.0);
  EXPECT_EQ(json["nearRightEdge"], true);
}

TEST(WidgetMetrics, PointerButtonsAndEdges) {
  const ScreenInfo screen{rect(0, 0, 1280, 800), rect(0, 25, 1280, 750), 0.5};
  struct Case {
    const char* what;
    Rect window;
    Point pointer;
    std::uint32_t buttons;
    bool inside, left_button, any_button, near_right, near_left;
  };
  // A pointer above the panel but within its columns counts as inside; below its bottom at 700, or
  // beside it, is outside. In the button mask 1 is the left button, while 2 and 4 set only the
  // any-button flag. The last panel ends at 875 + 400 = 1275, and a gap of 5 is just too wide to
  // be near.
  const Case cases[] = {
      {"pointer on the panel", rect(1000, 100, 276, 600), {1100, 300}, 0, true, false, false, true, false},
      {"pointer above the panel, within its span", rect(1000, 100, 276, 600), {1100, 50}, 1, true, true, true, true,
       false},
      {"pointer below the panel", rect(1000, 100, 276, 600), {1100, 750}, 2, false, false, true, true, false},
      {"pointer above but beside the panel", rect(1000, 100, 276, 600), {900, 50}, 0, false, false, false, true, false},
      {"3 points from the left", rect(3, 100, 400, 600), {500, 300}, 4, false, false, true, false, true},
      {"5 points from the right", rect(875, 100, 400, 600), {500, 300}, 0, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    const auto m = compute_widget_metrics(c.window, screen, c.pointer, c.buttons, std::nullopt);
    EXPECT_EQ(m.cursor_inside, c.inside) << c.what;
    EXPECT_EQ(m.left_button_down, c.left_button) << c.what;
    EXPECT_EQ(m.any_button_down, c.any_button) << c.what;
    EXPECT_EQ(m.near_right_edge, c.near_right) << c.what;
    EXPECT_EQ(m.near_left_edge, c.near_left) << c.what;
    EXPECT_EQ(m.scale_factor, 1) << c.what;  // a screen scale below 1 counts as 1
  }
  // The interactive region decides inside the window: a folded rail lets the pointer out.
  const auto folded = collapsed_top_rail_region(400, 1);
  // The window starts at y 25, so y 300 is 275 points down, inside the window but off the folded
  // strip, while y 40 is 15 points down and on it.
  EXPECT_FALSE(compute_widget_metrics(rect(0, 25, 400, 600), screen, {100, 300}, 0, folded).cursor_inside);
  EXPECT_TRUE(compute_widget_metrics(rect(0, 25, 400, 600), screen, {100, 40}, 0, folded).cursor_inside);
}

}  // namespace
}  // namespace velmora::panel
