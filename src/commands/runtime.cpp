#include "commands/runtime.hpp"

#include "commands/worker_pool.hpp"

namespace velmora::commands {

Runtime::Runtime(std::size_t async_workers, std::size_t blocking_workers)
    : counter_(std::make_shared<TaskCounter>()),
      command_thread_(std::make_unique<WorkerPool>(1, counter_)),
      async_pool_(std::make_unique<WorkerPool>(async_workers, counter_)),
      blocking_pool_(std::make_unique<WorkerPool>(blocking_workers, counter_)) {}

Runtime::~Runtime() {
  // Tasks of one pool post to the others: every pool stops taking work and every worker is
  // joined before any pool is destroyed.
  command_thread_->stop();
  async_pool_->stop();
  blocking_pool_->stop();
}

void Runtime::run_on_command_thread(std::function<void()> task) { command_thread_->post(std::move(task)); }
void Runtime::spawn(std::function<void()> task) { async_pool_->post(std::move(task)); }
void Runtime::spawn_blocking(std::function<void()> task) { blocking_pool_->post(std::move(task)); }

void Runtime::wait_idle() { counter_->wait_zero(); }

}  // namespace velmora::commands
