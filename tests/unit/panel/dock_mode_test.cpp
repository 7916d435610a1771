/*
 * Checks that dock mode texts, modes and numbers convert into one another, and that unknown input
 * falls back to a usable mode. It then pins how a UI scale and a side rail width are brought into
 * range before they are stored. The last test follows those two values into the width of the
 * collapsed rail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "panel/dock_mode.hpp"
#include "panel/docking_scale.hpp"

namespace velmora::panel {
namespace {

TEST(DockMode, TextsNumbersAndFamilies) {
  struct Case {
    const char* text;
    DockMode mode;
    int number;
    bool rail;
    bool hidden;
  };
  const Case cases[] = {
      {"rail", DockMode::Rail, 0, true, false},
      {"right-hidden", DockMode::RightHidden, 1, false, true},
      {"top-hidden", DockMode::TopHidden, 2, false, true},
      {"left-rail", DockMode::LeftRail, 3, true, false},
      {"left-hidden", DockMode::LeftHidden, 4, false, true},
      {"top-rail", DockMode::TopRail, 5, true, false},
  };
  // Rail modes are 0, 3 and 5, so the mask is 1 + 8 + 32 = 41; hidden modes 1, 2 and 4 give 2 + 4
  // + 16 = 22. The masks share no bit and together fill bits 0 to 5.
  unsigned rail_mask = 0, hidden_mask = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(parse_dock_mode(c.text), c.mode) << c.text;
    EXPECT_EQ(dock_mode_text(c.mode), c.text);
    EXPECT_EQ(static_cast<int>(c.mode), c.number) << c.text;
    EXPECT_EQ(dock_mode_from_number(static_cast<std::uint8_t>(c.number)), c.mode) << c.text;
    EXPECT_EQ(is_rail_mode(c.mode), c.rail) << c.text;
    EXPECT_EQ(is_hidden_mode(c.mode), c.hidden) << c.text;
    if (c.rail) rail_mask |= 1u << c.number;
    if (c.hidden) hidden_mask |= 1u << c.number;
  }
  EXPECT_EQ(rail_mask, 41u);
  EXPECT_EQ(hidden_mask, 22u);
}

TEST(DockMode, AnythingElseIsTheRail) {
  // Matching is exact: case, a trailing space and an underscore in place of the hyphen each miss.
  for (const char* text : {"bottom", "", "Rail", "right-hidden ", "top_rail"}) {
    EXPECT_EQ(parse_dock_mode(text), DockMode::Rail) << '"' << text << '"';
  }
  // 6 is the first number past the last mode, 255 the largest the parameter type holds.
  EXPECT_EQ(dock_mode_from_number(6), DockMode::Rail);
  EXPECT_EQ(dock_mode_from_number(255), DockMode::Rail);
}

TEST(DockingScale, UiScalePercentIsClampedAndRoundedHalfAwayFromZero) {
  const std::pair<double, int> cases[] = {
      {250, 200}, {99.5, 100}, {150.5, 151}, {150.49, 150}, {-40, 100}, {125, 125}, {199.6, 200},
  };
  for (const auto& [percent, stored] : cases) {
    EXPECT_EQ(clamp_ui_scale_percent(percent), stored) << percent;
  }
  // Non-finite input yields no value, so infinity is not clamped to 200.
  EXPECT_EQ(clamp_ui_scale_percent(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(clamp_ui_scale_percent(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(DockingScale, SideRailWidthZeroStaysUnsetOthersAreClamped) {
  // Zero means unset and passes through, whereas 1 and -5 rise to the minimum of 48.
  const std::pair<std::int64_t, int> cases[] = {{0, 0}, {30, 48}, {1, 48}, {-5, 48}, {200, 144}, {96, 96}, {144, 144}};
  for (const auto& [width, stored] : cases) {
    EXPECT_EQ(clamp_side_rail_width(width), stored) << width;
  }
}

// The collapsed side rail: an unset width (nullopt or 0) is 62 × scale, never 6 × scale alone.
TEST(DockingScale, CollapsedRailWidth) {
  struct Case {
    double scale;
    std::optional<double> side_rail;
    double width;
  };
  // A set width is clamped to 48..144, then 6 × scale is added: 80 at 1.5 gives 80 + 9 = 89, and
  // 20 at 1 gives 48 + 6 = 54.
  const Case cases[] = {
      {1, std::nullopt, 62}, {1.5, std::nullopt, 93}, {1, 0.0, 62},     {2, 0.0, 124},
      {1, 80.0, 86},         {1.5, 80.0, 89},         {1, 20.0, 54},    {1, 500.0, 150},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(collapsed_rail_width(c.scale, c.side_rail), c.width)
        << c.scale << " / " << c.side_rail.value_or(-1);
  }
  DockingScale values;
  EXPECT_EQ(values.side_rail(), std::nullopt);
  EXPECT_DOUBLE_EQ(values.ui_scale(), 1.0);
  values.side_rail_width = 96;
  values.ui_scale_percent = 150;
  EXPECT_EQ(values.side_rail(), 96.0);
  EXPECT_DOUBLE_EQ(values.ui_scale(), 1.5);
}

}  // namespace
}  // namespace velmora::panel
