// The hang watchdog: a dedicated thread that wakes every 5 s and offers the recovery prompt when a
// quit request has gone unanswered for more than 15 s (unless the main window is shown, its page
// says a confirmation is open and its heartbeats keep coming), when an activation of the main
// surface stays unacknowledged for more than 15 s, when the main thread has not run the watchdog's
// probe for more than 45 s, or when a committed exit has not ended the process after 45,001 ms.
// A round that comes more than 15 s after the previous one (the machine slept) restarts the
// clocks instead of prompting.
//
// Threading: `run` is the body of the watchdog thread; `round` is called by it (or by a test) from
// one thread at a time; the probe runs on the main thread and shares two atomic flags with it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "app_lifecycle/lifecycle.hpp"

namespace velmora::app_lifecycle {

inline constexpr std::chrono::milliseconds kWatchdogRound{5000};
inline constexpr std::uint64_t kStuckAfterMs = 15000;
inline constexpr std::chrono::milliseconds kSleepDetectedAfter{15000};
inline constexpr std::chrono::milliseconds kProbeStuckAfter{45000};
inline constexpr std::uint64_t kExitStuckAfterMs = 45001;

// What the watchdog reaches beyond the Lifecycle.
struct WatchdogHost {
  // Queues `probe` for the main thread without waiting; false when the event loop is gone.
  std::function<bool(std::function<void()> probe)> post_to_main;
  // Whether the window "main" exists, is visible and is not minimised (asked on the main thread).
  std::function<bool()> main_window_shown;
  // Asserts the tray icon again without force (on the main thread; its result does not matter).
  std::function<void()> reassert_tray;
  // Offers the recovery prompt, quit case or hang case.
  std::function<void(bool quit)> launch_prompt;
};

class HangWatchdog {
 public:
  HangWatchdog(std::shared_ptr<Lifecycle> lifecycle, WatchdogHost host);

  // Sleeps and runs rounds until the program shuts down or the main thread is gone.
  void run();
  // One round, after its sleep; false when the thread must end.
  bool round();

 private:
  struct ProbeFlags {
    std::atomic<bool> pending{false};
    std::atomic<bool> main_window_shown{false};
  };

  const std::shared_ptr<Lifecycle> lifecycle_;
  const WatchdogHost host_;
  const std::shared_ptr<ProbeFlags> flags_ = std::make_shared<ProbeFlags>();
  lib::MonotonicClock::time_point last_probe_posted_;
  lib::MonotonicClock::time_point last_round_;
  bool prompted_for_stall_ = false;
};

}  // namespace velmora::app_lifecycle
