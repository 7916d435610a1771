/*
 * Checks the arithmetic behind the calendar's frame without opening a window: fitting a frame onto
 * the displays, centring a first one, and converting bounds from and to JSON. A display is a work
 * area and a scale. Minimum and default sizes are multiplied by that scale, so 700 × 480 becomes
 * 1400 × 960 at scale 2.
 */
#include <gtest/gtest.h>

#include "secondary_windows/calendar_geometry.hpp"

namespace velmora::secondary_windows {
namespace {

const CalendarDisplay kLeft{{0, 25, 1920, 1055}, 1};
const CalendarDisplay kRightRetina{{1920, 0, 2880, 1800}, 2};

TEST(CalendarGeometry, AFrameIsFittedOntoTheDisplayItOverlapsMostWithinItsLimits) {
  struct Case {
    const char* what;
    std::vector<CalendarDisplay> displays;
    CalendarBounds frame;
    CalendarBounds fitted;
    std::uint32_t min_width, min_height;
  };
  // For the second display, a frame from x 1800 to 3000 has 120 on the left display and 1080 on
  // the right. It grows to the minimum there, 1400 × 960, and moves to x 1920 so that it lies on
  // one display.
  const Case cases[] = {
      {"already fits", {kLeft}, {100, 100, 1100, 740}, {100, 100, 1100, 740}, 700, 480},
      {"too large for its limits", {kLeft}, {0, 0, 3000, 2000}, {0, 25, 1920, 1055}, 700, 480},
      {"larger than 2400 × 1600 on a wide 1× display", {{{0, 0, 5000, 3000}, 1}}, {10, 10, 3000, 2000},
       {10, 10, 2400, 1600}, 700, 480},
      {"smaller than 700 × 480", {kLeft}, {50, 60, 300, 200}, {50, 60, 700, 480}, 700, 480},
      {"mostly on the second display, limits at its scale", {kLeft, kRightRetina}, {1800, 100, 1200, 900},
       {1920, 100, 1400, 960}, 1400, 960},
      {"on a display that is gone: the nearest work area", {kLeft, kRightRetina}, {-5000, -5000, 1000, 700},
       {0, 25, 1000, 700}, 700, 480},
      {"a small display lowers the minimum", {{{0, 0, 640, 400}, 1}}, {0, 0, 800, 600}, {0, 0, 640, 400}, 640, 400},
  };
  for (const auto& c : cases) {
    auto fitted = fit_calendar_frame(c.displays, c.frame);
    ASSERT_TRUE(fitted) << c.what;
    EXPECT_EQ(fitted->frame, c.fitted) << c.what;
    EXPECT_EQ(fitted->min_width, c.min_width) << c.what;
    EXPECT_EQ(fitted->min_height, c.min_height) << c.what;
  }
  // Without a display, or for a frame without area, there is nothing to fit, and the caller gets
  // an error.
  EXPECT_EQ(fit_calendar_frame({}, {0, 0, 800, 600}).error(), kDisplaysNotReadyText);
  EXPECT_EQ(fit_calendar_frame({kLeft}, {0, 0, 0, 600}).error(), kDisplaysNotReadyText);
}

TEST(CalendarGeometry, AFirstCalendarIsCentredAtItsDefaultSize) {
  // (1920 − 1100) / 2 is 410, and 25 + (1055 − 740) / 2 is 182 after rounding down. On 1000 × 700
  // the default is too large, so margins of 16 and 32 on each side leave 968 × 636.
  EXPECT_EQ(default_calendar_frame(kLeft), (CalendarBounds{410, 182, 1100, 740}));
  EXPECT_EQ(default_calendar_frame({{0, 0, 1000, 700}, 1}), (CalendarBounds{16, 32, 968, 636}));
  EXPECT_EQ(default_calendar_frame(kRightRetina), (CalendarBounds{2260, 160, 2200, 1480}));
}

TEST(CalendarGeometry, BoundsAreReadAsAnObjectOrAFourElementArray) {
  using nlohmann::json;
  EXPECT_EQ(read_calendar_bounds(json{{"x", -10}, {"y", 5}, {"width", 800}, {"height", 600}}),
            (CalendarBounds{-10, 5, 800, 600}));
  EXPECT_EQ(read_calendar_bounds(json::array({1, 2, 3, 4})), (CalendarBounds{1, 2, 3, 4}));
  // Missing, fractional, negative or too large numbers make the whole value unreadable; none is
  // cut or wrapped to fit.
  for (const json& bad : {json{{"x", 1}, {"y", 2}, {"width", 3}}, json::array({1, 2, 3}), json{{"x", 1.5}, {"y", 2}, {"width", 3}, {"height", 4}},
                          json{{"x", 1}, {"y", 2}, {"width", -3}, {"height", 4}}, json("800x600"),
                          json{{"x", 3000000000LL}, {"y", 2}, {"width", 3}, {"height", 4}}}) {
    EXPECT_EQ(read_calendar_bounds(bad), std::nullopt) << bad.dump();
  }
  // Each side must be from 1 to 20000.
  EXPECT_FALSE(valid_calendar_bounds({0, 0, 0, 600}));
  EXPECT_FALSE(valid_calendar_bounds({0, 0, 800, 20001}));
  EXPECT_TRUE(valid_calendar_bounds({0, 0, 20000, 1}));
  EXPECT_EQ(calendar_bounds_json({1, 2, 3, 4}).dump(), R"({"x":1,"y":2,"width":3,"height":4})");
}

}  // namespace
}  // namespace velmora::secondary_windows
