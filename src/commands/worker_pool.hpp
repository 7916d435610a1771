// A fixed set of worker threads taking tasks from one queue in arrival order. The runtime owns
// three of them; they share one TaskCounter so that "idle" means no task queued or running in any
// pool (a task that queues a follow-up counts until the follow-up is done).
// Thread-safe. Tasks that throw are caught and dropped. Destruction discards queued tasks and
// joins the running ones; it must not happen on one of the pool's own threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::commands {

// Tasks queued or running, across pools.
class TaskCounter {
 public:
  void add();
  void done();
  void wait_zero();

 private:
  std::mutex mutex_;
  std::condition_variable zero_;
  std::size_t count_ = 0;
};

class WorkerPool {
 public:
  WorkerPool(std::size_t workers, std::shared_ptr<TaskCounter> counter);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Ignored once the pool is stopping.
  void post(std::function<void()> task);
  // Discards the queued tasks, refuses new ones and joins the workers. Idempotent.
  void stop();

 private:
  void work();

  std::shared_ptr<TaskCounter> counter_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace velmora::commands
