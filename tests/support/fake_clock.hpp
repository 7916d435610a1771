// A monotonic clock for tests: time moves only when the test (or a sleep) moves it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "lib/monotonic_clock.hpp"

namespace velmora::test_support {

class FakeClock final : public lib::MonotonicClock {
 public:
  time_point now() const override { return time_point(std::chrono::milliseconds(ms_.load())); }
  void sleep_for(std::chrono::milliseconds duration) const override { ms_ += duration.count(); }
  void advance(std::chrono::milliseconds duration) { ms_ += duration.count(); }

 private:
  mutable std::atomic<std::int64_t> ms_{1'000'000};
};

}  // namespace velmora::test_support
