/*
 * Checks the wait after a new window frame has been asked for: until that frame is reported or the
 * deadline comes, the reported frame is out of date.
 */
#include <gtest/gtest.h>

#include "panel/docking/dock_frame_wait.hpp"

namespace velmora::panel {
namespace {

TEST(DockFrameWait, HoldsUntilTheFrameAskedForIsReportedOrTheDeadline) {
  const DockFrameWait wait{rect(880, 0, 400, 600), 5000};
  struct Case {
    const char* what;
    std::optional<DockFrameWait> wait;
    Rect reported;
    std::uint64_t now;
    bool awaiting;
  };
  // Position and size must both match, within 1 point: a height of 601 for 600 passes, an x of 878
  // for 880 does not. The deadline is inclusive, so 5000 itself ends the wait.
  const Case cases[] = {
      {"nothing asked", std::nullopt, rect(1218, 0, 62, 600), 1000, false},
      {"still the old rail", wait, rect(1218, 0, 62, 600), 1000, true},
      {"moved, not yet sized", wait, rect(880, 0, 62, 600), 1000, true},
      {"reported as asked", wait, rect(880, 0, 400, 600), 1000, false},
      {"within the shell's rounding", wait, rect(880.5, 0, 399.5, 601), 1000, false},
      {"a pixel and more off", wait, rect(878, 0, 402, 600), 1000, true},
      {"deadline reached", wait, rect(1218, 0, 62, 600), 5000, false},
  };
  for (const auto& c : cases) EXPECT_EQ(awaiting_dock_frame(c.wait, c.reported, c.now), c.awaiting) << c.what;
}

}  // namespace
}  // namespace velmora::panel
