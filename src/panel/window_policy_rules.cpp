/*
 * Answers timing and state questions about the shared window policy: whether a reveal hold or
 * transition is running, whether the rail may dock, and whether collapsing is blocked. Deadlines
 * are absolute milliseconds, so callers should pass a `now_ms` from the same monotonic clock that
 * set them.
 */
#include "panel/window_policy_rules.hpp"

#include <chrono>
#include <limits>

namespace velmora::panel {

std::uint64_t monotonic_now_ms() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

DockMode dock_mode_of(const app_state::WindowPolicy& policy) { return dock_mode_from_number(policy.dock_mode.load()); }

void store_max_deadline_ms(app_state::WindowPolicy& policy, std::uint64_t ms, std::uint64_t now_ms) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // Saturates instead of wrapping, so a huge hold cannot become a deadline in the past.
  const std::uint64_t deadline = ms > kMax - now_ms ? kMax : now_ms + ms;
  std::uint64_t current = policy.reveal_hold_until.load();
  // A failed exchange reloads `current`, so the loop stops once a deadline at least as late is
  // stored. At 1000, a hold of 4000 raises 3000 to 5000 but leaves 6000 alone.
  while (current < deadline && !policy.reveal_hold_until.compare_exchange_weak(current, deadline)) {
  }
}

void extend_reveal_hold(app_state::WindowPolicy& policy, std::uint64_t ms, std::uint64_t now_ms) {
  store_max_deadline_ms(policy, ms, now_ms);
  policy.collapsed = false;
}

bool reveal_hold_active(const app_state::WindowPolicy& policy, std::uint64_t now_ms) {
  const std::uint64_t until = policy.reveal_hold_until.load();
  // Zero means no hold; the hold is already over at the exact deadline.
  return until != 0 && now_ms < until;
}

bool transition_running(const app_state::WindowPolicy& policy, std::uint64_t now_ms) {
  return policy.transition_until.load() > now_ms;
}

int window_policy_ready_state(const app_state::WindowPolicy& policy) {
  if (!policy.surface_configured || !policy.surface_shown) return 2;
  return policy.login_required ? 1 : 0;
}

bool rail_docking_enabled(const app_state::WindowPolicy* policy) {
  return policy != nullptr && policy->surface_configured && !policy->login_required &&
         !policy->ui_or_interaction_blocked && is_rail_mode(dock_mode_of(*policy));
}

bool collapse_blocked(const app_state::WindowPolicy& p, std::uint64_t now_ms) {
  // An open, unfocused preview lifts the editor's two blocks, editor_open and editor_close_grace;
  // every other condition still blocks.
  const bool preview_unfocused = p.preview_open && !p.preview_focused;
  return p.ui_or_interaction_blocked || p.avatar_picker_open || p.export_busy || (p.editor_open && !preview_unfocused) ||
         p.settings_open || p.settings_panel_hold || (p.preview_open && p.preview_focused) || p.export_open ||
         (p.editor_close_grace && !preview_unfocused) || reveal_hold_active(p, now_ms) || transition_running(p, now_ms);
}

}  // namespace velmora::panel
