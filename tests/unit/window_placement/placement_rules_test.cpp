/*
 * Checks the placement arithmetic on plain values, with no shell or window involved. A helper
 * builds a PlacementInput from a work area, a panel rectangle and a window size, and
 * plan_auxiliary_placement turns it into a size, a position and size limits, or an error text. Two
 * further tests call auxiliary_position directly, where the window size is taken as given instead
 * of being fitted to limits first.
 */
#include <gtest/gtest.h>

#include <string>

#include "secondary_windows/placement.hpp"

namespace velmora::secondary_windows {
namespace {

PixelRect rect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) { return {{x, y}, {w, h}}; }

const PixelRect kFullHd = rect(0, 0, 1920, 1080);
const PixelRect kRightPanel = rect(1560, 0, 360, 1080);

// Uses one scale for both the display and the panel. The frame is the extra width and height
// around the inner size, so inner 500x650 with frame 10x30 gives an outer size of 510x680.
PlacementInput input(PixelRect work, PixelRect anchor, platform::Size inner, double scale = 1,
                     platform::Size frame = {}) {
  return PlacementInput{work, scale, anchor, scale, inner, {inner.width + frame.width, inner.height + frame.height}};
}

struct PlanCase {
  const char* name;
  PlacementInput input;
  PlacementLimits limits;
  std::uint32_t gap;
  PixelSize size;
  PixelPoint position;
};

TEST(PlanAuxiliaryPlacement, SizesAndPlacesBesideThePanel) {
  // Beside a right-edge panel, x is panel left - outer width - gap: 1560 - 480 - 16 = 1064 for the
  // export window, and 1560 - 510 = 1050 for the framed editor, whose reported size stays the
  // inner 500x650. A panel at x = 0 leaves no room on its left, so the editor starts at the
  // panel's right edge, 360. A panel top of 600 would end the window at 1250, so y is pulled up to
  // 1080 - 650 = 430. At scale 2 the 720x860 maximum allows 1440x1720 pixels, so 1000x1300 is
  // kept.
  const PlanCase cases[] = {
      {"editor left of a right-edge panel, touching it", input(kFullHd, kRightPanel, {500, 650}), kTodoEditorLimits,
       kTodoEditorGap, {500, 650}, {1060, 0}},
      {"export keeps its gap", input(kFullHd, kRightPanel, {480, 680}), kExportLimits, kExportGap, {480, 680},
       {1064, 0}},
      {"editor right of a left-edge panel", input(kFullHd, rect(0, 0, 360, 1080), {500, 650}), kTodoEditorLimits, 0,
       {500, 650}, {360, 0}},
      {"a user's size inside the limits is kept", input(kFullHd, kRightPanel, {600, 700}), kTodoEditorLimits, 0,
       {600, 700}, {960, 0}},
      {"a size beyond the maximum comes back to it", input(kFullHd, kRightPanel, {1000, 1000}), kTodoEditorLimits, 0,
       {720, 860}, {840, 0}},
      {"a size below the minimum grows to it", input(kFullHd, kRightPanel, {100, 100}), kTodoEditorLimits, 0,
       {420, 520}, {1140, 0}},
      {"a work area below the minimum shrinks the limits to it",
       input(rect(0, 0, 400, 500), rect(300, 0, 100, 500), {500, 650}), kTodoEditorLimits, 0, {400, 500}, {0, 0}},
      {"the frame counts in the outer size", input(kFullHd, kRightPanel, {500, 650}, 1, {10, 30}),
       kTodoEditorLimits, 0, {500, 650}, {1050, 0}},
      {"top level with the panel, held inside the work area", input(kFullHd, rect(1560, 600, 360, 480), {500, 650}),
       kTodoEditorLimits, 0, {500, 650}, {1060, 430}},
      {"a second display's work area", input(rect(1920, 30, 1280, 994), rect(2840, 30, 360, 994), {500, 650}),
       kTodoEditorLimits, 0, {500, 650}, {2340, 30}},
      {"2x display: pixels doubled", input(rect(0, 0, 3840, 2160), rect(3120, 0, 720, 2160), {1000, 1300}, 2),
       kTodoEditorLimits, 0, {1000, 1300}, {2120, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = plan_auxiliary_placement(c.input, c.limits, c.gap);
    // Must be fatal, because the checks below dereference the plan.
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->inner, c.size);
    EXPECT_EQ(plan->position, c.position);
  }
}

TEST(PlanAuxiliaryPlacement, ConstraintsAreTheLogicalLimitsOnAnyScale) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    // Work area, panel and window all grow with the scale, yet the expected limits stay the same:
    // they are reported in logical units, not pixels.
    auto plan = plan_auxiliary_placement(
        input(rect(0, 0, 1920 * scale, 1080 * scale), rect(1560 * scale, 0, 360 * scale, 1080 * scale),
              {500 * scale, 650 * scale}, scale),
        kTodoEditorLimits, 0);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->min_size, (platform::Size{420, 520}));
    EXPECT_EQ(plan->max_size, (platform::Size{720, 860}));
  }
}

TEST(PlanAuxiliaryPlacement, RefusesWhatCannotBePlaced) {
  // The negative scale is written out in full because input() would also apply it to the panel;
  // here the panel's scale stays 1. A frame 400 wide in a 400 wide work area leaves 0 for the
  // content, so equality is already refused. The empty work area meets the same refusal with no
  // frame at all.
  const struct {
    const char* name;
    PlacementInput input;
    std::string text;
  } cases[] = {
      {"display scale 0", input(kFullHd, kRightPanel, {500, 650}, 0), "窗口尺寸或显示器缩放比例无效"},
      {"negative display scale", {kFullHd, -1, kRightPanel, 1, {500, 650}, {500, 650}}, "窗口尺寸或显示器缩放比例无效"},
      {"no width", input(kFullHd, kRightPanel, {0, 650}), "窗口尺寸或显示器缩放比例无效"},
      {"no height", input(kFullHd, kRightPanel, {500, 0}), "窗口尺寸或显示器缩放比例无效"},
      {"frame as wide as the work area", input(rect(0, 0, 400, 500), kRightPanel, {500, 650}, 1, {400, 0}),
       "屏幕可用区域不足以容纳窗口边框"},
      {"empty work area", input(rect(0, 0, 0, 0), kRightPanel, {500, 650}), "屏幕可用区域不足以容纳窗口边框"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = plan_auxiliary_placement(c.input, kTodoEditorLimits, 0);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), c.text);
  }
}

TEST(AuxiliaryPosition, NamesBothSizesWhenTheWindowDoesNotFit) {
  // Both dimensions are too large here, 900 over 800 and 650 over 600; the text gives the window
  // first, then the work area.
  auto position = auxiliary_position(kRightPanel, rect(0, 0, 800, 600), {900, 650}, 0);
  ASSERT_FALSE(position);
  EXPECT_EQ(position.error(), "窗口 900×650 超出屏幕可用区域 800×600");
}

TEST(AuxiliaryPosition, StaysInsideTheWorkAreaWhenNeitherSideFits) {
  // A panel wider than the room on its left and right: the window overlaps it at the area's edge.
  auto position = auxiliary_position(rect(100, 0, 1700, 1080), kFullHd, {500, 650}, 16);
  // The left side would start at 100 - 16 - 500 = -416 and the right side would end at 1800 + 16 +
  // 500 = 2316, past 1920. The result is the right-hand limit, 1920 - 500 = 1420.
  ASSERT_TRUE(position) << position.error();
  EXPECT_EQ(*position, (PixelPoint{1420, 0}));
}

}  // namespace
}  // namespace velmora::secondary_windows
