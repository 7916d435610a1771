// The shell's event loop on the main thread: work handed to it, and its end.
//
// Threading: every method may be called from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "platform/status.hpp"

namespace velmora::platform {

// Text of a main-thread hand-over that did not finish in time.
inline constexpr std::string_view kMainThreadTimeoutText = "macOS 窗口操作超时";
inline constexpr std::chrono::milliseconds kMainThreadWait{5000};

class MainLoop {
 public:
  virtual ~MainLoop() = default;

  // Runs `work` on the main thread (at once when already there) and waits for it at most `wait`;
  // fails with kMainThreadTimeoutText when it did not finish in time.
  virtual Status run_on_main(std::function<void()> work, std::chrono::milliseconds wait = kMainThreadWait) = 0;
  // Queues `work` for the main thread without waiting.
  virtual void post_to_main(std::function<void()> work) = 0;
  virtual bool on_main_thread() const = 0;

  // Ends the event loop with the given exit status (the process then exits).
  virtual void exit(int status) = 0;
};

}  // namespace velmora::platform
