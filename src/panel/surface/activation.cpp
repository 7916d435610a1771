/*
 * Gives an activation its id and log entry, then parks it, or restores the main window on a
 * detached thread and tells the page. The id is taken before anything can turn the activation
 * away, so a parked one is counted too, and its replay enters through activate_main_surface again
 * with a fresh id.
 */
#include "panel/surface/activation.hpp"

#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "app_lifecycle/lifecycle.hpp"
#include "commands/state_registry.hpp"
#include "panel/surface/main_surface.hpp"

namespace velmora::panel::surface {
namespace {

// fetch_add returns the old value, so a counter at 0 yields id 1. That leaves 0 free to mean "no
// lifecycle" in the result and "nothing pending" in pending_activation_id.
std::uint64_t record_activation(const commands::AppHandle& app) {
  auto lifecycle = app_lifecycle::managed_lifecycle(app);
  if (!lifecycle) return 0;
  const std::uint64_t id = lifecycle->activation_counter.fetch_add(1) + 1;
  // Only the first of several unacknowledged activations starts the clock the watchdog reads.
  if (lifecycle->pending_activation_id.exchange(id) == 0) {
    lifecycle->activation_requested_at_ms.store(lifecycle->now_ms());
  }
  diagnostics::queue_log_event(lifecycle->log, "window.activation_requested", nlohmann::json{{"id", id}});
  return id;
}

nlohmann::json activation_payload(std::uint64_t id, bool login_required) {
  return nlohmann::json{{"id", id}, {"loginRequired", login_required}};
}

// The activation's own thread: the tray icon, the restore on the main thread (awaited, its outcome
// not used), then the page's activation.
void schedule_main_window_restore(commands::AppHandle app, std::shared_ptr<DockingEngine> engine,
                                  std::shared_ptr<MainSurface> surface, std::uint64_t id, bool login_required) {
  auto lifecycle = app_lifecycle::managed_lifecycle(app);
  if (surface->show_tray_icon && !(lifecycle && lifecycle->tray_held_off())) surface->show_tray_icon();
  const SurfaceContext context{app, *engine, *surface};
  auto restored = app.shell->run_on_main([context] { (void)restore_main_window(context); }, kRestoreWait);
  // Both failures arrive as text; comparing it with the time-out text tells a restore that may
  // still finish from one that was not run.
  if (!restored) {
    const bool late = restored.error() == platform::kMainThreadTimeoutText;
    std::fprintf(stderr, "%s\n", late ? kRestoreUnfinishedText : kRestoreNotScheduledText);
  }
  (void)app.shell->emit_to(kMainWindowLabel, kActivationEvent, activation_payload(id, login_required));
}

}  // namespace

bool park_activation(app_state::WindowPolicy& policy) {
  if (policy.surface_configured.load()) return false;
  policy.activation_pending.store(true);
  if (!policy.surface_configured.load()) return true;
  // Configured while parking: whoever takes the flag back runs the activation.
  return !policy.activation_pending.exchange(false);
}

// The configured flag must be set before the pending one is taken. The other way round, an
// activation could park between the two steps, still see an unconfigured surface and be left with
// nobody to run it.
bool take_parked_activation(app_state::WindowPolicy& policy) {
  policy.surface_configured.store(true);
  return policy.activation_pending.exchange(false);
}

void activate_main_surface(commands::AppHandle app) {
  const std::uint64_t id = record_activation(app);
  if (app.shell == nullptr) return;
  auto engine = app.states ? app.states->get<DockingEngine>() : nullptr;
  auto surface = app.states ? app.states->get<MainSurface>() : nullptr;
  // There is no policy to read the login state from here, so the page is told that login is
  // required.
  if (!engine || !surface) {
    (void)app.shell->emit_to(kMainWindowLabel, kActivationEvent, activation_payload(id, true));
    return;
  }
  auto& policy = engine->policy();
  if (park_activation(policy)) return;
  try {
    // The login state is read now, so the page gets the value from before the restore even if it
    // changes meanwhile.
    std::thread(schedule_main_window_restore, app, engine, surface, id, policy.login_required.load()).detach();
  } catch (const std::system_error&) {
    std::fprintf(stderr, "%s\n", kRestoreNotScheduledText);
  }
}

}  // namespace velmora::panel::surface
