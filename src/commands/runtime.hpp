// The runtime that runs command bodies:
//  - one command thread: synchronous commands, one at a time, in arrival order;
//  - an asynchronous pool: asynchronous command tasks, any number at once;
//  - a blocking pool: file, database and network work handed over by asynchronous bodies.
// All methods are thread-safe. Tasks must not throw; a task that throws is caught and dropped.
// Destruction drains nothing: queued tasks that have not started are discarded, running ones
// are joined.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace velmora::commands {

class WorkerPool;
class TaskCounter;

class Runtime {
 public:
  Runtime(std::size_t async_workers = 4, std::size_t blocking_workers = 16);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void run_on_command_thread(std::function<void()> task);
  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> task);

  // Runs `work` on the blocking pool and returns its future; an async body may wait on it.
  template <class F>
  auto blocking(F work) -> std::future<std::invoke_result_t<F>> {
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<F>()>>(std::move(work));
    auto future = task->get_future();
    spawn_blocking([task] { (*task)(); });
    return future;
  }

  // Blocks until every queue is empty and no task runs (tests and the harness's clean exit).
  // A task queued by a running task counts before that task ends, so chains are waited for.
  // Must not be called from one of the runtime's own threads.
  void wait_idle();

 private:
  std::shared_ptr<TaskCounter> counter_;
  std::unique_ptr<WorkerPool> command_thread_;
  std::unique_ptr<WorkerPool> async_pool_;
  std::unique_ptr<WorkerPool> blocking_pool_;
};

}  // namespace velmora::commands
