/*
 * Carries out the rounds of the poll thread: one docking step on the main thread, then whatever
 * its outcome and the policy call for. That may be bringing a lost window back on screen or
 * folding a rail the pointer has left. ticks_ and rounds_ carry timing and counts between rounds,
 * so one object has to serve the thread's whole life.
 */
#include "panel/docking/docking_poll.hpp"

#include "panel/docking/main_thread_call.hpp"
#include "panel/window_policy_rules.hpp"
#include "platform/shell.hpp"

namespace velmora::panel {

DockingPoll::DockingPoll(DockingEngine& engine) : engine_(engine), ticks_(engine.now_ms()) {}

std::chrono::milliseconds DockingPoll::period() const {
  return std::chrono::milliseconds(engine_.sessions.interaction_in_progress() ? kInteractionPollMs : kIdlePollMs);
}

// False ends the poll thread and is returned only when the main window is gone.
bool DockingPoll::round() {
  auto& shell = engine_.shell();
  if (!shell.window_exists(kMainWindowLabel)) return false;
  StepContext context = ticks_.advance(engine_.now_ms());
  context.paused_prev = rounds_.paused_prev();
  DockingEngine* engine = &engine_;
  // The closure holds the engine's address and a copy of the context, not this object, which lives
  // on the poll thread's stack.
  const auto outcome = call_on_main(shell, [engine, context] { return engine->docking_step(context); });
  // A failed step (main thread busy, window gone, no screen) only skips this round.
  if (!outcome) return true;

  auto& policy = engine_.policy();
  const DockMode mode = dock_mode_of(policy);
  // Read after the step, so changes the step made to these flags count in this round.
  const RoundPolicy round_policy{
      .hidden_to_dock = policy.hidden_to_dock.load(),
      .collapsed = policy.collapsed.load(),
      .ready = policy.surface_configured.load() && !policy.login_required.load(),
      .hidden_mode = is_hidden_mode(mode),
      .collapse_blocked = collapse_blocked(policy, engine_.now_ms()),
  };
  const RoundActions actions = rounds_.after_step(*outcome, round_policy);
  if (actions.return_on_screen) (void)engine_.ensure_window_on_screen(kMainWindowLabel);
  if (!actions.check_pointer) return true;

  const auto metrics = engine_.read_widget_metrics(kMainWindowLabel);
  // A failed reading counts as the pointer not being away, so doubt keeps the panel open.
  const bool pointer_away = metrics && !metrics->cursor_inside && !metrics->any_button_down;
  if (!rounds_.outside_round(pointer_away)) return true;
  // The pointer may have come back since the reading above; the collapse checks it again on the
  // main thread.
  const auto folded = engine_.collapse_to_rail(policy.enabled.load(), mode, policy.always_on_top.load());
  if (folded && *folded) {
    (void)shell.emit_to(kMainWindowLabel, kCollapsedEvent, nullptr);
    rounds_.folded();
  }
  return true;
}

}  // namespace velmora::panel
