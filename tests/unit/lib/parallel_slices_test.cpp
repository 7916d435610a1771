/*
 * Plans slices for several list sizes, runs them, and checks both the visits to the items and the
 * ranges the slices were given.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "lib/parallel_slices.hpp"

namespace velmora::lib {
namespace {

// Whatever the sizes, the slices cover the list in order, each item once.
TEST(ParallelSlices, EveryItemIsWorkedOnceInItsSlice) {
  struct Case {
    std::size_t items;
    std::size_t per_thread;
    unsigned max_threads;
  };
  // The cases include an empty list, one item short of a full share, a size that 512 does not
  // divide, and 5000 items at 64 each, where the cap of 3 threads decides.
  for (const Case c : {Case{0, 512, 8}, Case{1, 512, 8}, Case{511, 512, 8}, Case{10007, 512, 8}, Case{5000, 64, 3},
                       Case{100, 1, 100}}) {
    const Slices slices = plan_slices(c.items, c.per_thread, c.max_threads);
    EXPECT_LE(slices.threads, c.max_threads);
    // Atomic counters let overlapping slices on different threads show up as a count of 2 instead
    // of a data race.
    std::vector<std::atomic<int>> visits(c.items);
    std::vector<std::pair<std::size_t, std::size_t>> ranges(slices.count);
    run_slices(c.items, slices, [&](std::size_t slice, std::size_t begin, std::size_t end) {
      // Slices write to separate elements of a vector sized beforehand, so no lock is needed.
      ranges[slice] = {begin, end};
      for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    for (std::size_t i = 0; i < c.items; ++i) ASSERT_EQ(visits[i], 1) << c.items << " items, item " << i;
    std::size_t expected_begin = 0;
    for (const auto& [begin, end] : ranges) {
      EXPECT_EQ(begin, expected_begin) << c.items << " items";
      expected_begin = end;
    }
    EXPECT_EQ(expected_begin, c.items);
  }
}

}  // namespace
}  // namespace velmora::lib
