// The poll thread's bookkeeping between docking steps: the 500 ms and 30 s ticks, the count of
// rounds the window spent off every screen (returned after 12), and the count of rounds the pointer
// spent outside a rail-mode panel (folded on the second).
//
// Pure values; owned by the poll thread alone.
#pragma once

#include <cstdint>

#include "panel/docking/docking_engine.hpp"

namespace velmora::panel {

inline constexpr std::uint64_t kIdlePollMs = 80;
inline constexpr std::uint64_t kInteractionPollMs = 16;
inline constexpr std::uint8_t kOffscreenRoundsBeforeReturn = 12;
inline constexpr std::uint8_t kOutsideRoundsBeforeCollapse = 2;

class PollTicks {
 public:
  explicit PollTicks(std::uint64_t now_ms) : half_second_start_(now_ms), thirty_second_start_(now_ms) {}
  // The ticks of the round at `now_ms`; a clock that ticked restarts.
  StepContext advance(std::uint64_t now_ms);

 private:
  std::uint64_t half_second_start_;
  std::uint64_t thirty_second_start_;
};

// What the poll thread does after a step.
struct RoundActions {
  // Move the window back onto a screen.
  bool return_on_screen = false;
  // The rail-mode countdown may run this round: read the metrics and call `outside_round`.
  bool check_pointer = false;
};

// The policy as the countdown needs it, read once per round.
struct RoundPolicy {
  bool hidden_to_dock = false;
  bool collapsed = false;
  bool ready = false;  // surface configured and signed in
  bool hidden_mode = false;
  bool collapse_blocked = false;
};

class PollRounds {
 public:
  RoundActions after_step(const StepOutcome& outcome, const RoundPolicy& policy);
  // One countdown round: `pointer_away` is false when the metrics failed, the pointer is on the
  // panel or a button is down. True when the panel should fold now.
  bool outside_round(bool pointer_away);
  // The fold succeeded: the countdown starts over. (A failed fold keeps the count.)
  void folded() { outside_rounds_ = 0; }
  // A failed step ends only its round.
  bool paused_prev() const { return paused_prev_; }

 private:
  bool paused_prev_ = false;
  std::uint8_t offscreen_rounds_ = 0;
  std::uint8_t outside_rounds_ = 0;
};

}  // namespace velmora::panel
