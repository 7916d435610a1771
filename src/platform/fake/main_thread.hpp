// The fake shell's "main" thread: one dedicated thread that runs queued work in order, so code
// under test sees the same main-thread contract as with the real shell (window work runs there,
// callers hand over and wait with a time-out).
//
// Thread-safe. The destructor runs nothing more that is queued: it drops pending work and joins.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::platform::fake {

class MainThread {
 public:
  MainThread();
  ~MainThread();
  MainThread(const MainThread&) = delete;
  MainThread& operator=(const MainThread&) = delete;

  // Queues `work` without waiting.
  void post(std::function<void()> work);
  // Runs `work` there (at once when called from it) and waits at most `wait`; false on time-out
  // (the work still runs later).
  bool run(std::function<void()> work, std::chrono::milliseconds wait);
  bool is_current() const { return std::this_thread::get_id() == id_; }

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread::id id_;
  std::thread thread_;
};

}  // namespace velmora::platform::fake
