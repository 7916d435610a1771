/*
 * Ends the program along two roads that meet in the Lifecycle's atomics. On the first, the page
 * answers a quit request by calling `exit_app`, which claims `exit_in_progress`, has the
 * checkpoint task run on another thread and then ends the shell. On the second, a system quit
 * makes the same request but also starts a timer thread, which ends the program itself unless it
 * finds that flag or `shutting_down` set. `exit_app` clears the flag again when it refuses or its
 * preparation fails, so the page can retry and the timer still applies.
 */
#include "app_lifecycle/quit.hpp"

#include <exception>
#include <future>
#include <system_error>
#include <thread>

#include "app_lifecycle/session_markers.hpp"
#include "app_state/app_state.hpp"
#include "commands/caller_checks.hpp"
#include "commands/runtime.hpp"
#include "commands/state_registry.hpp"
#include "platform/dialogs.hpp"
#include "platform/shell.hpp"
#include "platform/tray.hpp"
#include "storage/database/open_database.hpp"

namespace velmora::app_lifecycle {
namespace {

using nlohmann::json;

// An unreadable phase blocks the exit just as a running recording does; "idle" and "saved" let it
// through.
bool recording_blocks_exit(const std::optional<std::string>& phase) {
  return !phase || *phase == "starting" || *phase == "recording" || *phase == "saving";
}

// Checkpoints the mounted store's write-ahead log; a poisoned slot is skipped, a failure ignored.
void checkpoint_account_store(app_state::AppState& state) {
  auto slot = state.account_slot().lock();
  // With no account store open there is nothing to checkpoint, and the exit goes on.
  if (!slot || !(*slot)->store) return;
  (void)storage::checkpoint_wal(*(*slot)->store);
}

// Runs `work` on the blocking pool (or a thread of its own without a runtime); its future.
std::future<void> run_blocking(const commands::AppHandle& app, std::function<void()> work) {
  if (app.runtime != nullptr) return app.runtime->blocking(std::move(work));
  // An exception from `work` is kept in the future and rethrown by `get`. Unlike one from
  // std::async, this future does not block when destroyed, so a caller that stops waiting can
  // really leave.
  std::packaged_task<void()> task(std::move(work));
  auto future = task.get_future();
  std::thread(std::move(task)).detach();
  return future;
}

}  // namespace

void on_main_close_requested(const commands::AppHandle& app) { request_app_quit(app); }

void on_system_quit(const commands::AppHandle& app, std::chrono::milliseconds wait) {
  auto lifecycle = managed_lifecycle(app);
  if (!lifecycle) {
    if (app.shell != nullptr) app.shell->exit(0);
    return;
  }
  request_app_quit(app);
  // Stands after the request, so a repeated signal asks the page again but starts no second timer.
  if (lifecycle->system_quit_waiting.exchange(true)) return;
  auto state = app.states->get<app_state::AppState>();
  try {
    // The thread is detached and outlives this call, so it holds its own copies of everything it
    // uses.
    std::thread([app, lifecycle, state, wait] {
      lifecycle->clock->sleep_for(wait);
      // A committed exit ends the program itself (the watchdog watches it).
      if (lifecycle->shutting_down.load() || lifecycle->exit_in_progress.load()) return;
      if (state) checkpoint_account_store(*state);
      if (app.shell != nullptr) app.shell->exit(0);
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread there is nobody to wait, so the forced end happens at once.
    if (state) checkpoint_account_store(*state);
    if (app.shell != nullptr) app.shell->exit(0);
  }
}

std::expected<void, std::string> exit_app(const commands::AppHandle& app, std::string_view caller,
                                          const RecordingPhase& recording, std::chrono::milliseconds checkpoint_wait) {
  if (caller != commands::kMainWindowLabel) return std::unexpected(std::string(kNotMainForExitText));
  auto lifecycle = managed_lifecycle(app);
  auto state = app.states ? app.states->get<app_state::AppState>() : nullptr;
  if (!lifecycle || !state) return std::unexpected(std::string(kExitPreparationFailedText));
  // The exchange lets one call through; a second one made while the first is under way reports
  // success and does nothing.
  if (lifecycle->exit_in_progress.exchange(true)) return {};
  lifecycle->exit_started_at_ms.store(lifecycle->now_ms());

  // Checked after the flag is claimed, so each refusal from here on has to release it. An empty
  // `recording` function gives nullopt and therefore blocks the exit.
  if (recording_blocks_exit(recording ? recording() : std::nullopt)) {
    lifecycle->exit_in_progress.store(false);
    return std::unexpected(std::string(kRecordingBusyText));
  }

  // The task captures `state` and `lifecycle` by value because after a time-out it may still be
  // running when this function has returned.
  auto checkpoint = run_blocking(app, [state, lifecycle] { exit_checkpoint_task(*state, *lifecycle); });
  // With the default of 4000 ms, a task done after 1 s goes on to `get`, while one still running
  // at 4 s is logged and the exit proceeds without it.
  if (checkpoint.wait_for(checkpoint_wait) == std::future_status::timeout) {
    diagnostics::queue_log_event(lifecycle->log, "app.exit_checkpoint_timeout", json::object());
  } else {
    try {
      // Yields no value; it is called to rethrow what the task threw.
      checkpoint.get();
    } catch (...) {
      lifecycle->exit_in_progress.store(false);
      return std::unexpected(std::string(kExitPreparationFailedText));
    }
  }

  diagnostics::queue_log_event(lifecycle->log, "app.exit_committed", json::object());
  // `exit_in_progress` stays set from here, so a waiting system-quit timer returns without ending
  // the program a second time.
  if (app.shell != nullptr) app.shell->exit(0);
  return {};
}

void exit_checkpoint_task(app_state::AppState& state, Lifecycle& lifecycle) {
  // A failed checkpoint is not reported back, so it does not keep the session marker from being
  // removed.
  checkpoint_account_store(state);
  // An exit undone meanwhile (a time-out the page gave up on) keeps its session marker.
  if (lifecycle.exit_in_progress.load()) mark_clean_shutdown(state.current_data_home());
}

void mark_clean_shutdown(const std::filesystem::path& data_home) {
  // Directly, not through the log queue: its writer thread may already be gone.
  diagnostics::write_log_line(data_home, "app.clean_shutdown", json::object());
  // A removal that fails leaves the marker behind, and the next start then takes this run for an
  // unclean one unless an upgrade was pending.
  std::error_code ignored;
  std::filesystem::remove(data_home / kSessionActiveFile, ignored);
}

std::expected<bool, std::string> confirm_unsaved_exit(const commands::AppHandle& app, std::string_view caller) {
  if (auto main = commands::require_main_window(caller); !main) return std::unexpected(main.error());
  if (app.dialogs == nullptr) return std::unexpected(std::string(kUnsavedDialogFailedText));
  // std::promise cannot be copied; sharing it keeps the callback copyable and the promise alive
  // until the answer arrives.
  auto answered = std::make_shared<std::promise<platform::MessageResult>>();
  auto answer = answered->get_future();
  platform::MessageDialog dialog{std::string(kUnsavedTitle), std::string(kUnsavedText), platform::MessageKind::warning,
                                 platform::MessageButtons::yes_no};
  app.dialogs->message(commands::kMainWindowLabel, std::move(dialog),
                       [answered](platform::MessageResult result) { answered->set_value(std::move(result)); });
  // Blocks until the callback runs, so the callback must be delivered on a different thread.
  auto result = answer.get();
  // A dialog that failed is an error, distinct from the answer "no", which returns false.
  if (!result) return std::unexpected(std::string(kUnsavedDialogFailedText));
  return *result == platform::MessageAnswer::yes;
}

void on_final_exit(const commands::AppHandle& app) {
  // Set before the tray is touched, and also when there is no tray: from then on no new recovery
  // prompt starts.
  if (auto lifecycle = managed_lifecycle(app)) lifecycle->shutting_down.store(true);
  if (app.tray == nullptr || !app.tray->exists(kTrayId)) return;
  (void)app.tray->set_visible(kTrayId, false);
  (void)app.tray->remove(kTrayId);
}

void shut_down_cleanly(const commands::AppHandle& app) {
  auto lifecycle = managed_lifecycle(app);
  auto state = app.states ? app.states->get<app_state::AppState>() : nullptr;
  // Set without the caller and recording checks of `exit_app`; it also holds off the hang prompt
  // while the checkpoint runs on this thread without a time limit.
  if (lifecycle) lifecycle->exit_in_progress.store(true);
  if (state) {
    checkpoint_account_store(*state);
    mark_clean_shutdown(state->current_data_home());
  }
  on_final_exit(app);
}

}  // namespace velmora::app_lifecycle
