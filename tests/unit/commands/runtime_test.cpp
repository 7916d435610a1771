// The runtime's pools: ordering on the command thread, chains of tasks, tasks that throw.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "commands/runtime.hpp"

namespace velmora::commands {
namespace {

// The checks read order and threads without a lock, which works only because wait_idle returns
// after all 200 tasks have finished.
TEST(Runtime, CommandThreadRunsOneAtATimeInArrivalOrder) {
  Runtime runtime(4, 4);
  std::vector<int> order;  // touched only by the command thread
  std::set<std::thread::id> threads;
  for (int i = 0; i < 200; ++i) {
    // i is copied because the loop moves on before the task runs; the containers are captured by
    // reference and outlive the tasks.
    runtime.run_on_command_thread([&, i] {
      order.push_back(i);
      threads.insert(std::this_thread::get_id());
    });
  }
  runtime.wait_idle();
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(threads.size(), 1u);
}

// A command task ends as soon as it has spawned its successor, so wait_idle must also count work
// queued by running tasks. 50 chains adding 2 each give 100.
TEST(Runtime, WaitIdleWaitsForChainsAcrossPools) {
  Runtime runtime(2, 2);
  std::atomic<int> done{0};
  for (int i = 0; i < 50; ++i) {
    runtime.run_on_command_thread([&] {
      runtime.spawn([&] {
        auto f = runtime.blocking([] {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          return 2;
        });
        // The init-capture runs f.get() on the spawned task's thread before anything is queued, so
        // no blocking task waits for another one.
        runtime.spawn_blocking([&, v = f.get()] { done += v; });
      });
    });
  }
  runtime.wait_idle();
  EXPECT_EQ(done.load(), 100);
}

TEST(Runtime, ThrowingTasksAreDroppedAndWorkersKeepServing) {
  Runtime runtime(1, 1);
  std::atomic<int> ran{0};
  runtime.run_on_command_thread([] { throw std::runtime_error("x"); });
  // An int is not a std::exception, so a handler for that type alone would miss it.
  runtime.spawn([] { throw 42; });
  runtime.spawn_blocking([] { throw std::bad_alloc(); });
  runtime.run_on_command_thread([&] { ++ran; });
  runtime.spawn([&] { ++ran; });
  runtime.spawn_blocking([&] { ++ran; });
  runtime.wait_idle();
  EXPECT_EQ(ran.load(), 3);
}

TEST(Runtime, DestructionDiscardsQueuedTasks) {
  std::atomic<int> ran{0};
  {
    Runtime runtime(1, 1);
    // The sleeper occupies the command thread for 50 ms, so the scope ends with counting tasks
    // still queued behind it.
    runtime.run_on_command_thread([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    for (int i = 0; i < 100; ++i) runtime.run_on_command_thread([&] { ++ran; });
  }
  EXPECT_LT(ran.load(), 100);
}

}  // namespace
}  // namespace velmora::commands
