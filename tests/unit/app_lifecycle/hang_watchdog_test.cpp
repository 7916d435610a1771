// The watchdog's rounds on a fake clock: each round is played after moving the clock, and the main
// thread's probes run only when the test lets the "main thread" work.
#include "app_lifecycle/hang_watchdog.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "lifecycle_fixture.hpp"

namespace velmora::app_lifecycle::testing {
namespace {

using namespace std::chrono_literals;

// The fixture stands in for the main thread: posted probes wait in queued_ until run_main plays
// them, and each launched prompt is recorded in prompts_ as true for the quit case or false for
// the hang case.
class HangWatchdogTest : public ::testing::Test {
 protected:
  HangWatchdogTest() : log_(clock_), life_(*log_.lifecycle) {}

  // Built on first use, so watchdog_.reset() gives the next case a watchdog that remembers no
  // earlier probe or prompt. The lifecycle is shared and keeps its values, so the tests reset
  // those themselves.
  HangWatchdog& watchdog() {
    if (!watchdog_) {
      WatchdogHost host;
      host.post_to_main = [this](std::function<void()> probe) {
        // Returning false is how the host says that the event loop is gone.
        if (!loop_alive_) return false;
        queued_.push_back(std::move(probe));
        return true;
      };
      host.main_window_shown = [this] { return main_shown_; };
      host.reassert_tray = [this] { ++tray_checks_; };
      host.launch_prompt = [this](bool quit) { prompts_.push_back(quit); };
      watchdog_.emplace(log_.lifecycle, std::move(host));
    }
    return *watchdog_;
  }
  // A round 5 s after the last one; with `main_runs` the main thread then runs what was queued.
  bool round(bool main_runs = true, std::chrono::milliseconds after = kWatchdogRound) {
    // The clock moves first, so the round sees the new time. Probes run after the round, so what a
    // probe learns, such as whether main is shown, counts from the next round on.
    clock_.advance(after);
    const bool go_on = watchdog().round();
    if (main_runs) run_main();
    return go_on;
  }
  void run_main() {
    // The queue is moved out before the probes run, so a probe posted meanwhile waits for the next
    // call instead of changing the vector being walked.
    auto work = std::move(queued_);
    queued_.clear();
    for (auto& probe : work) probe();
  }
  void heartbeat(bool confirmation) {
    life_.last_heartbeat_at_ms = life_.now_ms();
    life_.confirmation_open = confirmation;
  }
  void request_quit() {
    life_.quit_requested = true;
    life_.quit_requested_at_ms = life_.now_ms();
  }

  FakeClock clock_;
  LoggedLifecycle log_;
  Lifecycle& life_;
  std::optional<HangWatchdog> watchdog_;
  std::vector<std::function<void()>> queued_;
  std::vector<bool> prompts_;
  bool main_shown_ = true;
  bool loop_alive_ = true;
  int tray_checks_ = 0;
};

TEST_F(HangWatchdogTest, AQuitRequestPromptsAfterFifteenSecondsUnlessTheUserIsBeingAsked) {
  struct Case {
    const char* name;
    bool main_shown, confirmation, heartbeats;
    std::vector<bool> expected;  // prompts after four rounds (5, 10, 15, 20 s)
  } cases[] = {
      {"hidden main window, heartbeats keep coming", false, true, true, {true}},
      {"no in-window confirmation", true, false, true, {true}},
      {"heartbeats stopped", true, true, false, {true}},
      {"the user is answering the in-window confirmation", true, true, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    watchdog_.reset();
    prompts_.clear();
    main_shown_ = c.main_shown;
    round();  // the probe learns whether main is shown
    heartbeat(c.confirmation);
    request_quit();
    // These rounds fall 5, 10 and 15 s after the request, and exactly 15 s is not yet over the
    // limit. The round after the loop is at 20 s and prompts. In the case without heartbeats the
    // last one is then also 20 s old, so an open confirmation no longer holds the prompt back.
    for (int i = 0; i < 3; ++i) {
      if (c.heartbeats) heartbeat(c.confirmation);
      round();
    }
    EXPECT_TRUE(prompts_.empty()) << "no prompt at exactly 15 s";
    if (c.heartbeats) heartbeat(c.confirmation);
    round();
    EXPECT_EQ(prompts_, c.expected);
    // The next case begins with a round of its own, which must not see this old request.
    life_.quit_requested = false;
  }
}

TEST_F(HangWatchdogTest, SilentHeartbeatsAloneNeverPrompt) {
  // Twenty rounds make 100 s without a heartbeat, and with no quit, activation or exit outstanding
  // that is no reason to prompt.
  for (int i = 0; i < 20; ++i) round();
  EXPECT_TRUE(prompts_.empty());
  EXPECT_EQ(tray_checks_, 20) << "each probe asserts the tray again";
}

TEST_F(HangWatchdogTest, AnUnacknowledgedActivationPromptsInTheHangCase) {
  life_.pending_activation_id = 7;
  life_.activation_requested_at_ms = life_.now_ms();
  // The same limit as for a quit: nothing at 5, 10 and 15 s, a prompt at 20 s. The recorded false
  // marks the hang case.
  for (int i = 0; i < 3; ++i) round();
  EXPECT_TRUE(prompts_.empty());
  round();
  EXPECT_EQ(prompts_, std::vector<bool>{false});
}

TEST_F(HangWatchdogTest, AStuckExitPromptsOnceAt45001Milliseconds) {
  life_.exit_in_progress = true;
  life_.exit_started_at_ms = life_.now_ms();
  // One step of 45000 ms lands exactly on the limit, which is still quiet; 1 ms more crosses it.
  // The long step does not restart the exit's clock, or the second round would stay quiet too.
  round(true, 45000ms);
  EXPECT_TRUE(prompts_.empty());
  EXPECT_TRUE(queued_.empty()) << "no probe while an exit is in progress";
  round(true, 1ms);
  EXPECT_EQ(prompts_, std::vector<bool>{true});
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(prompts_, std::vector<bool>{true}) << "no second prompt for the same exit";
}

TEST_F(HangWatchdogTest, AMainThreadThatStopsRunningTheProbeIsReportedOnce) {
  struct Case {
    bool quit_requested;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quit_requested ? "quit outstanding" : "no quit");
    watchdog_.reset();
    queued_.clear();
    prompts_.clear();
    (void)log_.records();
    // The flag also picks the kind of prompt: an unanswered probe gives the quit prompt when a
    // quit is outstanding and the hang prompt otherwise.
    life_.quit_requested = c.quit_requested;
    // Keep the quit check quiet: the user is answering a confirmation in a shown window.
    round();
    main_shown_ = true;
    // Twelve rounds cover 60 s, enough to pass the 45 s limit and then show that later rounds add
    // nothing. The heartbeat and the quit time are renewed before each round, so both are only 5 s
    // old when it looks and the probe is the only thing overdue.
    for (int i = 0; i < 12; ++i) {
      heartbeat(true);
      life_.quit_requested_at_ms = life_.now_ms();
      round(false);  // the main thread never runs the probe again
    }
    EXPECT_EQ(prompts_, std::vector<bool>{c.quit_requested}) << "once, after more than 45 s";
    const auto events = log_.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "window.native_queue_unresponsive"), 1);
    run_main();
    life_.quit_requested = false;
  }
}

TEST_F(HangWatchdogTest, ASleepOfMinutesRestartsTheClocksInsteadOfPrompting) {
  life_.pending_activation_id = 3;
  life_.activation_requested_at_ms = life_.now_ms();
  request_quit();
  round(false);
  // After this step the activation, the quit request and the first round's probe are all about ten
  // minutes old, far past their limits. A gap this long between rounds counts as sleep, so nothing
  // prompts. The two later rounds reach only 10 s after the wake, below the 15 s limit.
  round(false, 10min);  // the machine slept: nothing ran, nothing answered
  EXPECT_TRUE(prompts_.empty());
  run_main();
  round();
  round();
  EXPECT_TRUE(prompts_.empty()) << "the clocks started again at the wake";
}

TEST_F(HangWatchdogTest, TheThreadEndsWhenTheEventLoopIsGoneOrTheProgramShutsDown) {
  EXPECT_TRUE(round());
  loop_alive_ = false;
  // round() returns whether the watchdog should go on, so a failed post ends its loop.
  EXPECT_FALSE(round()) << "posting the probe failed";

  watchdog_.reset();
  loop_alive_ = true;
  life_.shutting_down = true;
  // run() is called on the test's own thread, so shutting_down has to be set first for it to
  // return. A round would have left a probe in queued_.
  watchdog().run();  // returns at once, without a round
  EXPECT_TRUE(queued_.empty());
}

}  // namespace
}  // namespace velmora::app_lifecycle::testing
