// The small rules over `WindowPolicy`: deadlines raised by an atomic maximum, the panel's ready
// state, and whether anything currently keeps the panel from collapsing.
//
// Thread-safe: every function reads or updates single atomic fields; any thread. `now_ms` is the
// monotonic clock in milliseconds, so a wall-clock step (NTP, a manual change, a resume) can
// neither end a hold early nor stretch it for hours; tests pass their own.
#pragma once

#include <cstdint>

#include "app_state/window_policy.hpp"
#include "panel/dock_mode.hpp"

namespace velmora::panel {

std::uint64_t monotonic_now_ms();

DockMode dock_mode_of(const app_state::WindowPolicy& policy);

// Raises `reveal_hold_until` to now + ms (saturating), never lowering it.
void store_max_deadline_ms(app_state::WindowPolicy& policy, std::uint64_t ms, std::uint64_t now_ms = monotonic_now_ms());
// Holds the panel open for `ms` and marks it expanded.
void extend_reveal_hold(app_state::WindowPolicy& policy, std::uint64_t ms, std::uint64_t now_ms = monotonic_now_ms());
bool reveal_hold_active(const app_state::WindowPolicy& policy, std::uint64_t now_ms = monotonic_now_ms());
bool transition_running(const app_state::WindowPolicy& policy, std::uint64_t now_ms = monotonic_now_ms());

// 2: the surface is not both configured and shown; else 1 on the login form, 0 when signed in.
int window_policy_ready_state(const app_state::WindowPolicy& policy);

// The panel docks as a rail the user can fold: a policy exists, the surface is configured and
// signed in, the page is not in a modal interaction, and the mode is a rail mode. While the page is
// suspended it could not fold the panel, so the hide and minimise keys act on the application as
// they would in any other state.
bool rail_docking_enabled(const app_state::WindowPolicy* policy);

// Something keeps the panel open: a modal interaction, a picker, an export, the editor or settings
// windows, a focused preview, a reveal hold or a layout transition.
bool collapse_blocked(const app_state::WindowPolicy& policy, std::uint64_t now_ms = monotonic_now_ms());

}  // namespace velmora::panel
