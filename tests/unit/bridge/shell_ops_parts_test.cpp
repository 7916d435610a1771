// The pure parts behind the window operations: physical-pixel replies and listener bookkeeping.
#include <gtest/gtest.h>

#include <set>

#include "bridge/shell_ops/listener_registry.hpp"
#include "bridge/shell_ops/screen_json.hpp"

namespace velmora::bridge::shell_ops {
namespace {

using commands::Json;

// Each row gives a logical length, a scale and the expected whole pixel count. The product is
// rounded after scaling, halves going away from zero: 100.2 x 1.25 = 125.25 gives 125, while 401 x
// 1.5 = 601.5 gives 602. Products too large in either direction stop at plus or minus
// 1000000000000000.
TEST(PhysicalPixels, RoundToWholePixelsAndSaturate) {
  const struct {
    double logical, scale;
    long long pixels;
  } cases[] = {
      {300, 1, 300}, {500.5, 1, 501}, {-0.4, 1, 0}, {-5, 2, -10}, {100.2, 1.25, 125}, {401, 1.5, 602},
      {1e300, 2, 1000000000000000LL}, {-1e300, 1, -1000000000000000LL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(physical_size({c.logical, 1}, c.scale)["width"], c.pixels) << c.logical << " x " << c.scale;
    EXPECT_EQ(physical_position({1, c.logical}, c.scale)["y"], c.pixels) << c.logical << " x " << c.scale;
  }
}

TEST(ListenerRegistry, IdsAreDistinctAndRemovedOnlyUnderTheirEvent) {
  ListenerRegistry registry;
  std::set<std::uint32_t> ids;
  // The hundred entries share one label and event, so only the id can tell them apart. A null
  // predicate leaves all of them in place as more are added.
  for (int i = 0; i < 100; ++i) ids.insert(registry.add("main", "e", nullptr));
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_FALSE(ids.contains(0));
  const auto id = *ids.begin();
  EXPECT_FALSE(registry.remove("other", id));
  EXPECT_TRUE(registry.remove("e", id));
  EXPECT_FALSE(registry.remove("e", id));
  EXPECT_EQ(registry.size(), 99u);
}

TEST(ListenerRegistry, EntriesOfClosedWindowsAreDroppedOnTheNextAdd) {
  ListenerRegistry registry;
  const auto gone = registry.add("note-1", "e", nullptr);
  registry.add("main", "e", nullptr);
  // This add carries a predicate that accepts only "main", so the "note-1" entry goes first and
  // two remain.
  const auto kept = registry.add("main", "f", [](std::string_view label) { return label == "main"; });
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_FALSE(registry.remove("e", gone));
  EXPECT_TRUE(registry.remove("f", kept));
}

}  // namespace
}  // namespace velmora::bridge::shell_ops
