// The one clock abstraction of the program: a monotonic "now" and a sleep. Code that waits in rounds
// (the hang watchdog) takes a clock so that tests can play its time on a fake one instead of waiting.
//
// Thread-safe: `steady_clock()` is stateless; implementations must allow calls from any thread.
#pragma once

#include <chrono>
#include <thread>

namespace velmora::lib {

class MonotonicClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual time_point now() const = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) const = 0;
};

class SteadyClock final : public MonotonicClock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::milliseconds duration) const override { std::this_thread::sleep_for(duration); }
};

// The process's real clock.
inline const MonotonicClock& steady_clock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace velmora::lib
