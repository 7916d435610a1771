#include "platform/fake/main_thread.hpp"

#include <future>
#include <memory>

namespace velmora::platform::fake {

MainThread::MainThread() {
  std::promise<std::thread::id> started;
  auto id = started.get_future();
  thread_ = std::thread([this, &started] {
    started.set_value(std::this_thread::get_id());
    loop();
  });
  id_ = id.get();
}

MainThread::~MainThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void MainThread::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

bool MainThread::run(std::function<void()> work, std::chrono::milliseconds wait) {
  if (is_current()) {
    work();
    return true;
  }
  // Shared with the queued task: a caller that timed out must not leave it a dangling promise.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  post([work = std::move(work), done] {
    try {
      work();
    } catch (...) {
    }
    done->set_value();
  });
  return finished.wait_for(wait) == std::future_status::ready;
}

void MainThread::loop() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      work();
    } catch (...) {
      // Work handed to the main thread must not throw; one that does is dropped like a failed
      // GTK callback, and the loop keeps serving.
    }
  }
}

}  // namespace velmora::platform::fake
