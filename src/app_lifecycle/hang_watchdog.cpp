/*
 * Runs timed rounds that compare the Lifecycle's request times with the clock and test the main
 * thread by posting it a small probe. At most one probe is outstanding: a round posts one, and
 * later rounds see from the shared pending flag whether it ran. The time points and the prompt
 * flag are plain members because rounds never overlap.
 */
#include "app_lifecycle/hang_watchdog.hpp"

#include <utility>

namespace velmora::app_lifecycle {

HangWatchdog::HangWatchdog(std::shared_ptr<Lifecycle> lifecycle, WatchdogHost host)
    : lifecycle_(std::move(lifecycle)),
      host_(std::move(host)),
      last_probe_posted_(lifecycle_->clock->now()),
      last_round_(last_probe_posted_) {}

void HangWatchdog::run() {
  while (!lifecycle_->shutting_down.load()) {
    lifecycle_->clock->sleep_for(kWatchdogRound);
    if (!round()) return;
  }
}

bool HangWatchdog::round() {
  Lifecycle& life = *lifecycle_;
  // Woken after the final exit: the main thread may be gone.
  if (life.shutting_down.load()) return false;
  const auto now = life.clock->now();

  // A committed exit is only watched for not ending; nothing else is checked meanwhile.
  if (life.exit_in_progress.load()) {
    // A prompt already offered, for this exit or for a stalled probe before it, is not repeated.
    if (prompted_for_stall_) return true;
    if (life.elapsed_since(life.exit_started_at_ms.load()) >= kExitStuckAfterMs) {
      host_.launch_prompt(true);
      prompted_for_stall_ = true;
    } else {
      prompted_for_stall_ = false;
    }
    return true;
  }

  // With rounds at 100 s and 130 s the gap of 30 s counts as sleep, so outstanding requests get a
  // full 15 s again. Restamping without a request does no harm, as the checks below first test
  // that one exists.
  if (now - last_round_ > kSleepDetectedAfter) {
    last_probe_posted_ = now;
    const std::uint64_t now_ms = life.now_ms();
    life.activation_requested_at_ms.store(now_ms);
    life.quit_requested_at_ms.store(now_ms);
  }
  last_round_ = now;

  const bool quit_requested = life.quit_requested.load();
  if (quit_requested && life.elapsed_since(life.quit_requested_at_ms.load()) > kStuckAfterMs) {
    // The shown flag dates from the last probe that ran, so a recent heartbeat is required as
    // well.
    const bool waiting_on_the_user = flags_->main_window_shown.load() && life.confirmation_open.load() &&
                                     life.elapsed_since(life.last_heartbeat_at_ms.load()) < kStuckAfterMs;
    if (!waiting_on_the_user) host_.launch_prompt(true);
  }

  if (life.pending_activation_id.load() != 0 &&
      life.elapsed_since(life.activation_requested_at_ms.load()) > kStuckAfterMs) {
    host_.launch_prompt(false);
  }

  if (!flags_->pending.load()) {
    // Set before posting: the probe may run at once, and setting it afterwards would overwrite its
    // reset and look like a stall.
    flags_->pending.store(true);
    last_probe_posted_ = now;
    // The probe holds what it needs itself: it may run after the watchdog has ended.
    auto probe = [lifecycle = lifecycle_, flags = flags_, shown = host_.main_window_shown,
                  tray = host_.reassert_tray] {
      if (lifecycle->shutting_down.load() || lifecycle->exit_in_progress.load()) {
        flags->pending.store(false);
        return;
      }
      if (tray) tray();
      flags->main_window_shown.store(shown && shown());
      flags->pending.store(false);
    };
    if (!host_.post_to_main(std::move(probe))) {
      flags_->pending.store(false);
      return false;
    }
    prompted_for_stall_ = false;
    return true;
  }
  if (prompted_for_stall_) return true;
  // For a probe posted at 0 s, the round at 45 s still waits and the one at 50 s prompts.
  if (now - last_probe_posted_ > kProbeStuckAfter) {
    diagnostics::queue_log_event(life.log, "window.native_queue_unresponsive", nlohmann::json::object());
    host_.launch_prompt(quit_requested);
    prompted_for_stall_ = true;
  } else {
    prompted_for_stall_ = false;
  }
  return true;
}

}  // namespace velmora::app_lifecycle
