/*
 * Turns elapsed time and step results into decisions for the poll loop. after_step runs first;
 * when it sets check_pointer, outside_round counts that round.
 */
#include "panel/docking/poll_rounds.hpp"

namespace velmora::panel {
namespace {

constexpr std::uint64_t kHalfSecondMs = 500;
constexpr std::uint64_t kThirtySecondsMs = 30'000;

// Stops at 255, since wrapping to 0 would drop a threshold already reached.
std::uint8_t saturating_increment(std::uint8_t count) { return count == 255 ? count : count + 1; }

}  // namespace

StepContext PollTicks::advance(std::uint64_t now_ms) {
  StepContext context;
  if (now_ms - half_second_start_ >= kHalfSecondMs) {
    context.half_second_tick = true;
    // Restarts from now, so a late round yields one tick, not several: polled every 80 ms, it
    // fires at 560.
    half_second_start_ = now_ms;
  }
  if (now_ms - thirty_second_start_ >= kThirtySecondsMs) {
    context.thirty_second_tick = true;
    thirty_second_start_ = now_ms;
  }
  return context;
}

RoundActions PollRounds::after_step(const StepOutcome& outcome, const RoundPolicy& policy) {
  RoundActions actions;
  // The first unpaused round after a pause brings the window back at once, without the offscreen
  // count.
  if (paused_prev_ && !outcome.paused && !policy.hidden_to_dock && !policy.collapsed) actions.return_on_screen = true;
  if (outcome.offscreen) {
    offscreen_rounds_ = saturating_increment(offscreen_rounds_);
    if (offscreen_rounds_ >= kOffscreenRoundsBeforeReturn) {
      actions.return_on_screen = true;
      offscreen_rounds_ = 0;
    }
  } else {
    offscreen_rounds_ = 0;
  }
  if (outcome.paused) {
    paused_prev_ = true;
    outside_rounds_ = 0;
    return actions;
  }
  paused_prev_ = false;
  actions.check_pointer =
      !policy.hidden_to_dock && policy.ready && !policy.hidden_mode && !policy.collapse_blocked;
  // Rounds outside must be consecutive; a round that may not fold starts the count again.
  if (!actions.check_pointer) outside_rounds_ = 0;
  return actions;
}

bool PollRounds::outside_round(bool pointer_away) {
  if (!pointer_away) {
    outside_rounds_ = 0;
    return false;
  }
  outside_rounds_ = saturating_increment(outside_rounds_);
  return outside_rounds_ >= kOutsideRoundsBeforeCollapse;
}

}  // namespace velmora::panel
