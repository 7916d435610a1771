// The GTK shell's main-thread runner. GLib's default main context stands in for the event loop:
// the test thread is the main thread and iterates it itself, or stops doing so as a loop that has
// ended does.
#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/gtk/main_thread.hpp"
#include "platform/main_loop.hpp"

namespace velmora::platform::gtk {
namespace {

using namespace std::chrono_literals;
using Outcome = std::expected<void, std::string>;

// Runs `work` through `main` from another thread; the future holds what `run` answered.
std::future<Outcome> run_elsewhere(MainThread& main, std::atomic<bool>& ran) {
  return std::async(std::launch::async, [&main, &ran] { return main.run([&ran] { ran = true; }, 5s); });
}

void wait_until_queued() {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!g_main_context_pending(nullptr) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(g_main_context_pending(nullptr)) << "the work never reached the main context";
}

void drain_main_context() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(MainThread, WorkHandedOverRunsWhenTheLoopTurns) {
  MainThread main;
  std::atomic<bool> ran{false};
  auto outcome = run_elsewhere(main, ran);
  wait_until_queued();
  while (outcome.wait_for(0ms) != std::future_status::ready) g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(outcome.get().has_value());
  EXPECT_TRUE(ran);
}

TEST(MainThread, AWaitUnderWayWhenTheLoopEndsIsReleasedAtOnce) {
  MainThread main;
  std::atomic<bool> ran{false};
  auto outcome = run_elsewhere(main, ran);
  wait_until_queued();

  const auto ended = std::chrono::steady_clock::now();
  main.mark_loop_ended();
  ASSERT_EQ(outcome.wait_for(1s), std::future_status::ready) << "the waiter held on after the end of the loop";
  EXPECT_LT(std::chrono::steady_clock::now() - ended, 1s);
  EXPECT_EQ(outcome.get(), Outcome(std::unexpected(std::string(kMainThreadTimeoutText))));
  EXPECT_FALSE(ran);

  // Later hand-overs fail without waiting; work already queued may still run harmlessly.
  std::atomic<bool> later{false};
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_FALSE(run_elsewhere(main, later).get().has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  drain_main_context();
  EXPECT_FALSE(later);
}

}  // namespace
}  // namespace velmora::platform::gtk
