// The fake shell's main-thread contract and its switchable failures: what tests of other modules
// rely on when they run against it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/fake/fake_shell.hpp"
#include "tests/support/assert_ok.hpp"

namespace {

using namespace std::chrono_literals;
using velmora::platform::kMainThreadTimeoutText;
using velmora::platform::WindowOptions;
using velmora::platform::fake::FakeShell;

WindowOptions window(std::string label, bool visible = true) {
  WindowOptions options;
  options.label = std::move(label);
  options.visible = visible;
  return options;
}

TEST(FakeShellMainThread, WorkRunsOnTheMainThreadAndNestedCallsDoNotWait) {
  FakeShell shell;
  // The test's own thread is not the shell's main thread, so the outer run_on_main below really
  // crosses threads.
  EXPECT_FALSE(shell.on_main_thread());
  bool outer_on_main = false;
  bool inner_on_main = false;
  // Capturing locals by reference works because run_on_main returns only after the work has run,
  // unless it times out or fails.
  auto status = shell.run_on_main([&] {
    outer_on_main = shell.on_main_thread();
    // From the main thread itself: runs at once instead of queueing behind the running work.
    auto nested = shell.run_on_main([&] { inner_on_main = shell.on_main_thread(); }, 100ms);
    EXPECT_OK(nested);
  });
  ASSERT_OK(status);
  EXPECT_TRUE(outer_on_main);
  EXPECT_TRUE(inner_on_main);
}

TEST(FakeShellMainThread, ABusyMainThreadTimesOutWithTheSystemTextAndTheWorkStillRunsLater) {
  FakeShell shell;
  std::promise<void> release;
  auto released = release.get_future().share();
  // Keeps the main thread busy until release is set. A shared_future can be copied, so the posted
  // work holds its own handle to wait on.
  shell.post_to_main([released] { released.wait(); });

  std::atomic<bool> ran{false};
  // Giving up after 50ms does not withdraw the work. It still refers to ran, so ran has to stay
  // alive until the work has run, which the second run_on_main below makes sure of.
  auto status = shell.run_on_main([&] { ran = true; }, 50ms);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error(), kMainThreadTimeoutText);
  EXPECT_FALSE(ran);

  release.set_value();
  ASSERT_OK(shell.run_on_main([] {}));  // queued after the timed-out work
  EXPECT_TRUE(ran);
}

TEST(FakeShellMainThread, DestroyingTheShellWithQueuedWorkDoesNotRunOrHang) {
  // Declared outside the block so that it outlives the shell whose work counts into it.
  std::atomic<int> ran{0};
  {
    FakeShell shell;
    std::promise<void> started;
    shell.post_to_main([&] {
      started.set_value();
      std::this_thread::sleep_for(20ms);
      ++ran;
    });
    // Waits until the first item is running. Without this the shell could be destroyed before any
    // work had begun, and the count could be 0.
    started.get_future().wait();
    for (int i = 0; i < 100; ++i) shell.post_to_main([&] { ++ran; });
  }
  // The item already running is finished before the destructor returns, which gives 1 and not 0.
  // The 100 items behind it are discarded, or the count would be 101.
  EXPECT_EQ(ran, 1);
}

TEST(FakeShellFailures, ASwitchedOnFailureIsReturnedUntilCleared) {
  FakeShell shell;
  ASSERT_OK(shell.create_window(window("main", false)));
  // Failures are switched on by operation name, and the given text becomes the call's error. The
  // operation then has no effect: the window stays hidden and the work passed to run_on_main is
  // not run.
  shell.fail("show_window", "boom");
  shell.fail("run_on_main", "main gone");
  EXPECT_EQ(shell.show_window("main").error(), "boom");
  EXPECT_FALSE(shell.window("main")->visible);
  bool ran = false;
  EXPECT_EQ(shell.run_on_main([&] { ran = true; }).error(), "main gone");
  EXPECT_FALSE(ran);

  // Clears this one name only. The failure of run_on_main stays switched on, and show_window
  // succeeds all the same.
  shell.clear_failure("show_window");
  EXPECT_OK(shell.show_window("main"));
  EXPECT_TRUE(shell.window("main")->visible);
}

TEST(FakeShellEvents, EmitsAreRecordedInOrderAndAMissingTargetIsAnError) {
  FakeShell shell;
  ASSERT_OK(shell.create_window(window("main")));
  std::vector<std::string> sunk;
  // Writes each event as name@target, with "*" for an event sent to all windows, so that order and
  // target can be compared together.
  shell.set_event_sink([&](const auto& e) { sunk.push_back(e.event + "@" + e.target.value_or("*")); });

  shell.emit_all("a", 1);
  ASSERT_OK(shell.emit_to("main", "b", {{"n", 2}}));
  // An emit to a missing window reaches neither the sink nor the recorded events, so both hold two
  // entries below.
  EXPECT_EQ(shell.emit_to("quick-add", "c", nullptr).error(), "窗口不存在：quick-add");

  EXPECT_EQ(sunk, (std::vector<std::string>{"a@*", "b@main"}));
  auto events = shell.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].payload, (velmora::platform::Json{{"n", 2}}));
}

TEST(FakeShellWindows, SizesAreKeptWithinTheWindowsLimits) {
  FakeShell shell;
  auto options = window("w");
  // Each axis is limited on its own, at creation as well as later. 10x10 is raised to the minimum
  // of 56x200. The later 800x800 becomes 500x800, since only the width passes its maximum of
  // 500x900.
  options.size = {10, 10};
  options.min_size = velmora::platform::Size{56, 200};
  options.max_size = velmora::platform::Size{500, 900};
  ASSERT_OK(shell.create_window(options));
  EXPECT_EQ(shell.window_size("w")->width, 56);
  EXPECT_EQ(shell.window_size("w")->height, 200);
  ASSERT_OK(shell.set_window_size("w", {800, 800}));
  EXPECT_EQ(shell.window_size("w")->width, 500);
  EXPECT_EQ(shell.window_size("w")->height, 800);
}

}  // namespace
