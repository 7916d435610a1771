// The activation road: how the main window comes forward when the program is launched again, the
// tray icon is clicked or the show shortcut is pressed. Each activation gets the next id; the page
// acknowledges the id it received in `request-surface-activation` {id, loginRequired}, so the
// lifecycle can tell whether the window really came forward.
//
// An activation that arrives before the page has said which form the window shows is parked and
// replayed by configure_account_surface. Parking and replaying race: the page may configure the
// surface between the activation's look at `surface_configured` and its parking. The activation
// therefore looks again after parking and takes its own parked flag back when the surface became
// configured meanwhile; both sides take the flag with an exchange, so exactly one of them runs it.
//
// Threading: activate_main_surface may be called from any thread and never waits: the restore
// runs on a thread of its own, which waits at most 3 s for the main thread.
#pragma once

#include <chrono>

#include "app_state/window_policy.hpp"
#include "commands/app_handle.hpp"

namespace velmora::panel::surface {

inline constexpr std::chrono::milliseconds kRestoreWait{3000};
inline constexpr char kActivationEvent[] = "request-surface-activation";
inline constexpr char kRestoreNotScheduledText[] = "无法调度窗口恢复";
inline constexpr char kRestoreUnfinishedText[] = "窗口恢复暂时未完成";

// Records a new activation (with a lifecycle), shows the tray icon again unless the lifecycle holds
// it off, restores the main window for its surface and sends the page the activation.
void activate_main_surface(commands::AppHandle app);

// The activation side: true when the activation is parked for configure_account_surface, false
// when the caller runs it now (the surface is configured, or became so while parking).
bool park_activation(app_state::WindowPolicy& policy);
// The configuring side, after `surface_configured` is set: true when a parked activation is now
// the caller's to run.
bool take_parked_activation(app_state::WindowPolicy& policy);

}  // namespace velmora::panel::surface
