/*
 * Opens the quick-add window in a fixed order: write guard, build if missing, wait for the page,
 * guard again, then centre, show and focus. The opening thread and the page meet in one shared
 * `QuickAddReadiness`: `quick_add_ready` sets its flag and wakes the openings sleeping on it.
 * Closing destroys the window, and the next opening that finds none clears the flag before it
 * builds.
 */
#include "secondary_windows/quick_add.hpp"

#include <memory>
#include <utility>

#include "app_state/app_state.hpp"
#include "commands/state_registry.hpp"
#include "platform/shell.hpp"
#include "storage/database/store_access.hpp"

namespace velmora::secondary_windows {
namespace {

std::shared_ptr<QuickAddReadiness> readiness_of(commands::AppHandle app) {
  return app.states->manage(std::make_shared<QuickAddReadiness>());
}

std::expected<void, std::string> account_write_guard(commands::AppHandle app) {
  auto state = app.states->get<app_state::AppState>();
  if (state == nullptr) return std::unexpected(std::string(storage::kStoreUnavailableText));
  // The lock is taken to learn whether writing is allowed and is released on return, so it is not
  // held while the window is built or its page loads.
  auto guard = storage::lock_store_for_write(state->account_slot());
  if (!guard) return std::unexpected(std::move(guard.error()));
  return {};
}

// Waits until the page is ready or `wait` has passed; true when ready.
bool wait_until_ready(QuickAddReadiness& readiness, std::chrono::milliseconds wait) {
  std::unique_lock lock(readiness.mutex);
  // The predicate is tested before sleeping and after each wake-up, so a signal that came earlier
  // is not missed and a spurious wake-up does not count as ready.
  return readiness.changed.wait_for(lock, wait, [&] { return readiness.ready; });
}

std::expected<void, std::string> present(platform::Shell& shell) {
  if (auto done = shell.center_window(kQuickAddLabel); !done) return done;
  if (auto done = shell.show_window(kQuickAddLabel); !done) return done;
  if (auto done = shell.focus_window(kQuickAddLabel); !done) return done;
  shell.emit_all(kQuickAddResetEvent, nullptr);
  return {};
}

}  // namespace

std::expected<void, std::string> open_quick_add_window(commands::AppHandle app) {
  return open_quick_add_window(app, QuickAddOpening{[app] { return account_write_guard(app); }, kQuickAddReadyWait});
}

std::expected<void, std::string> open_quick_add_window(commands::AppHandle app, const QuickAddOpening& opening) {
  if (auto guard = opening.write_guard(); !guard) return guard;
  auto& shell = *app.shell;
  auto readiness = readiness_of(app);
  if (!shell.window_exists(kQuickAddLabel)) {
    {
      std::lock_guard lock(readiness->mutex);
      // Cleared before the build: done afterwards, it could wipe out the signal of a page that
      // loads quickly, and the opening would wait until it timed out.
      readiness->ready = false;
    }
    // An overlapping opening may have built it meanwhile; the shell keeps the first window.
    if (auto built = shell.create_window(window_options(SecondaryWindow::quick_add)); !built) return built;
  }
  if (!wait_until_ready(*readiness, opening.ready_wait)) {
    (void)shell.destroy_window(kQuickAddLabel);
    return std::unexpected(std::string(kQuickAddPageNotReadyText));
  }
  // Both conditions are checked again because the wait may have lasted seconds, in which the
  // account data can become unwritable or the window can be closed.
  if (auto guard = opening.write_guard(); !guard) return guard;
  if (!shell.window_exists(kQuickAddLabel)) return std::unexpected(std::string(kQuickAddWindowGoneText));
  return present(shell);
}

std::expected<void, std::string> quick_add_ready(commands::AppHandle app, std::string_view caller) {
  if (caller != kQuickAddLabel) return std::unexpected(std::string(kNotQuickAddReadyText));
  // Before any opening there is nobody to wake, and the next opening starts from "not ready".
  auto readiness = app.states->get<QuickAddReadiness>();
  if (readiness == nullptr) return {};
  {
    // Setting the flag under the lock keeps the change from falling between a waiter's test and
    // its sleep, where the notification would be lost.
    std::lock_guard lock(readiness->mutex);
    readiness->ready = true;
  }
  readiness->changed.notify_all();
  return {};
}

std::expected<void, std::string> hide_quick_add(commands::AppHandle app, std::string_view caller) {
  if (caller != kQuickAddLabel) return std::unexpected(std::string(kNotQuickAddHideText));
  return app.shell->destroy_window(kQuickAddLabel);
}

}  // namespace velmora::secondary_windows
