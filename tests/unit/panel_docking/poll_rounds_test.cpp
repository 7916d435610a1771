/*
 * Checks the counting behind the poll with plain numbers, without a window or a clock. PollTicks
 * turns timestamps in milliseconds into half-second and thirty-second ticks. PollRounds takes each
 * step's outcome and a policy in after_step, which says whether to look at the pointer and whether
 * to bring the window back. If the pointer is to be checked, outside_round counts the rounds it
 * spent outside, and folded clears that count once the panel has folded.
 */
#include <gtest/gtest.h>

#include "panel/docking/poll_rounds.hpp"

namespace velmora::panel {
namespace {

// The policy under which the countdown may run; the tests compare other policies with it.
constexpr RoundPolicy kReadyRail{.hidden_to_dock = false, .collapsed = false, .ready = true, .hidden_mode = false,
                                 .collapse_blocked = false};

TEST(PollTicks, EachClockTicksOnceItsPeriodPassedAndRestarts) {
  // Both clocks start at 1000, so 1080 is only 80 ms in and 1500 is the first half-second tick.
  PollTicks ticks(1000);
  EXPECT_FALSE(ticks.advance(1080).half_second_tick);
  EXPECT_TRUE(ticks.advance(1500).half_second_tick);
  EXPECT_FALSE(ticks.advance(1580).half_second_tick) << "the clock restarted at 1500";
  EXPECT_TRUE(ticks.advance(2000).half_second_tick);

  // 30'999 is one millisecond short of thirty seconds after 1000. The half-second ticks in between
  // do not restart this clock; its own tick at 31'000 does, so the next one is due at 61'000.
  EXPECT_FALSE(ticks.advance(30'999).thirty_second_tick);
  EXPECT_TRUE(ticks.advance(31'000).thirty_second_tick);
  EXPECT_FALSE(ticks.advance(60'999).thirty_second_tick);
  EXPECT_TRUE(ticks.advance(61'000).thirty_second_tick);
}

TEST(PollRounds, ThePanelFoldsOnTheSecondOutsideRoundNotTheFirst) {
  PollRounds rounds;
  ASSERT_TRUE(rounds.after_step({}, kReadyRail).check_pointer);
  EXPECT_FALSE(rounds.outside_round(true));
  ASSERT_TRUE(rounds.after_step({}, kReadyRail).check_pointer);
  EXPECT_TRUE(rounds.outside_round(true));
  // A fold that did not happen keeps the count, so the next round tries again.
  EXPECT_TRUE(rounds.outside_round(true));
  // Only a reported fold clears the count, after which two outside rounds are needed again.
  rounds.folded();
  EXPECT_FALSE(rounds.outside_round(true));
}

TEST(PollRounds, APointerBackOnThePanelOrAButtonDownStartsTheCountOver) {
  PollRounds rounds;
  EXPECT_FALSE(rounds.outside_round(true));
  // The round inside clears the count, so the next outside round is the first again and only the
  // one after it folds.
  EXPECT_FALSE(rounds.outside_round(false));
  EXPECT_FALSE(rounds.outside_round(true));
  EXPECT_TRUE(rounds.outside_round(true));
}

TEST(PollRounds, TheCountdownRunsOnlyForAReadyUnblockedRailPanelAndResetsOtherwise) {
  struct Case {
    const char* what;
    RoundPolicy policy;
  };
  const Case cases[] = {
      {"hidden to the taskbar", {.hidden_to_dock = true, .ready = true}},
      {"not signed in", {.ready = false}},
      {"a hidden mode", {.ready = true, .hidden_mode = true}},
      {"something keeps the panel open", {.ready = true, .collapse_blocked = true}},
  };
  for (const auto& c : cases) {
    // One outside round, one blocked round, then a ready one. Had the count survived the blocked
    // round, the last outside round would be the second and answer true.
    PollRounds rounds;
    (void)rounds.after_step({}, kReadyRail);
    EXPECT_FALSE(rounds.outside_round(true));
    EXPECT_FALSE(rounds.after_step({}, c.policy).check_pointer) << c.what;
    (void)rounds.after_step({}, kReadyRail);
    EXPECT_FALSE(rounds.outside_round(true)) << c.what << ": the earlier outside round must not count";
  }
}

TEST(PollRounds, TwelveOffScreenRoundsInARowReturnTheWindowOnce) {
  PollRounds rounds;
  const StepOutcome offscreen{.offscreen = true};
  // Eleven rounds stay quiet and the twelfth returns the window. The thirteenth starts a new
  // count, so the window is not moved again every round.
  for (int round = 1; round <= 11; ++round) {
    EXPECT_FALSE(rounds.after_step(offscreen, kReadyRail).return_on_screen) << round;
  }
  EXPECT_TRUE(rounds.after_step(offscreen, kReadyRail).return_on_screen);
  EXPECT_FALSE(rounds.after_step(offscreen, kReadyRail).return_on_screen) << "the count started over";

  PollRounds interrupted;
  for (int round = 1; round <= 11; ++round) (void)interrupted.after_step(offscreen, kReadyRail);
  (void)interrupted.after_step({}, kReadyRail);
  EXPECT_FALSE(interrupted.after_step(offscreen, kReadyRail).return_on_screen);
}

TEST(PollRounds, LeavingAFullScreenPauseReturnsTheWindowUnlessItIsFoldedOrHidden) {
  const StepOutcome paused{.paused = true};
  {
    PollRounds rounds;
    const auto during = rounds.after_step(paused, kReadyRail);
    EXPECT_FALSE(during.check_pointer);
    EXPECT_TRUE(rounds.paused_prev());
    // The return is tied to the change from paused to running, so it comes in the first round
    // after the pause and not in the second.
    EXPECT_TRUE(rounds.after_step({}, kReadyRail).return_on_screen);
    EXPECT_FALSE(rounds.after_step({}, kReadyRail).return_on_screen);
  }
  // A folded or hidden window is left where it is when the pause ends, as returning it would undo
  // that state.
  for (const RoundPolicy policy : {RoundPolicy{.hidden_to_dock = true}, RoundPolicy{.collapsed = true}}) {
    PollRounds rounds;
    (void)rounds.after_step(paused, kReadyRail);
    EXPECT_FALSE(rounds.after_step({}, policy).return_on_screen);
  }
}

TEST(PollRounds, APauseStopsTheCountdown) {
  PollRounds rounds;
  EXPECT_FALSE(rounds.outside_round(true));
  (void)rounds.after_step({.paused = true}, kReadyRail);
  (void)rounds.after_step({}, kReadyRail);
  // This would be the second outside round and would fold the panel if the pause had not cleared
  // the first.
  EXPECT_FALSE(rounds.outside_round(true));
}

}  // namespace
}  // namespace velmora::panel
