#include "commands/worker_pool.hpp"

namespace velmora::commands {

void TaskCounter::add() {
  std::lock_guard lock(mutex_);
  ++count_;
}

void TaskCounter::done() {
  std::lock_guard lock(mutex_);
  if (--count_ == 0) zero_.notify_all();
}

void TaskCounter::wait_zero() {
  std::unique_lock lock(mutex_);
  zero_.wait(lock, [this] { return count_ == 0; });
}

WorkerPool::WorkerPool(std::size_t workers, std::shared_ptr<TaskCounter> counter) : counter_(std::move(counter)) {
  if (workers == 0) workers = 1;
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::stop() {
  std::deque<std::function<void()>> discarded;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    discarded.swap(queue_);
  }
  ready_.notify_all();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
  // Discarded tasks no longer count; their captures are released here, outside the lock.
  const auto n = discarded.size();
  discarded.clear();
  for (std::size_t i = 0; i < n; ++i) counter_->done();
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    counter_->add();
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task must not throw; one that does is dropped so the worker keeps serving.
    }
    task = nullptr;  // release the captures before the task stops counting
    counter_->done();
  }
}

}  // namespace velmora::commands
