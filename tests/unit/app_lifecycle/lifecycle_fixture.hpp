// A Lifecycle on a fake clock whose log records the test reads, and the fake clock itself: time
// moves only when the test (or a sleep) moves it.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_lifecycle/lifecycle.hpp"
#include "lib/monotonic_clock.hpp"
#include "tests/support/fake_clock.hpp"

namespace velmora::app_lifecycle::testing {

using FakeClock = test_support::FakeClock;

struct LoggedLifecycle {
  explicit LoggedLifecycle(const lib::MonotonicClock& clock) {
    auto channel = diagnostics::make_log_channel(1024);
    receiver = std::make_unique<diagnostics::LogReceiver>(std::move(channel.receiver));
    lifecycle = std::make_shared<Lifecycle>(channel.sender, clock);
    sentinel = channel.sender;
  }

  // The events queued so far, in order (the queue is drained up to a marker of our own).
  std::vector<diagnostics::LogRecord> records() {
    sentinel.send("test.end", nlohmann::json::object());
    std::vector<diagnostics::LogRecord> out;
    while (auto record = receiver->receive()) {
      if (record->event == "test.end") break;
      out.push_back(std::move(*record));
    }
    return out;
  }
  std::vector<std::string> events() {
    std::vector<std::string> names;
    for (auto& r : records()) names.push_back(r.event);
    return names;
  }

  std::unique_ptr<diagnostics::LogReceiver> receiver;
  diagnostics::LogSender sentinel;
  std::shared_ptr<Lifecycle> lifecycle;
};

}  // namespace velmora::app_lifecycle::testing
