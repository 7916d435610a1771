// The managed lifecycle record (`Lifecycle`) and the operations on it that other modules use:
// window diagnostics through the log queue, the shutting-down query, and the activation of the
// main surface.
//
// Every field is an atomic, read and written without a lock; read-modify-write steps are single
// swaps or increments. Times are lifecycle milliseconds: whole milliseconds since the record was
// created, plus 1, so that 0 means "not set". All functions may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/app_handle.hpp"
#include "diagnostics/log.hpp"

namespace velmora::app_lifecycle {

struct Lifecycle {
  explicit Lifecycle(diagnostics::LogSender log_sender)
      : log(std::move(log_sender)), origin(std::chrono::steady_clock::now()) {}

  // Lifecycle milliseconds of the present moment (never 0).
  std::uint64_t now_ms() const {
    const auto elapsed = std::chrono::steady_clock::now() - origin;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + 1;
  }

  const diagnostics::LogSender log;
  const std::chrono::steady_clock::time_point origin;

  // Last activation id handed out; the first id is 1.
  std::atomic<std::uint64_t> activation_counter{0};
  // The activation the main window has not acknowledged yet; 0 = none.
  std::atomic<std::uint64_t> pending_activation_id{0};
  // When the oldest unacknowledged activation was requested; 0 = unset.
  std::atomic<std::uint64_t> activation_requested_at_ms{0};
  // An exit has been committed and is running.
  std::atomic<bool> exit_in_progress{false};
  // The final exit event arrived; never cleared.
  std::atomic<bool> shutting_down{false};
};

// Queues one diagnostics record through the Lifecycle's log queue; nothing without a Lifecycle.
void log_window_event(commands::AppHandle app, std::string_view event,
                      nlohmann::json context = nlohmann::json::object());

// True when a Lifecycle is managed and it is shutting down or committed to an exit.
bool is_shutting_down(commands::AppHandle app);

// Brings the main window forward: records a new pending activation (when a Lifecycle is managed),
// shows and focuses "main" and sends it "request-surface-activation" with the activation id
// (0 without a Lifecycle). Failures are not reported.
void activate_main_surface(commands::AppHandle app);

// One quit request (the tray's quit item and the other quit roads): the main window is asked to
// save, confirm and exit. Never waits.
void request_app_quit(commands::AppHandle app);

}  // namespace velmora::app_lifecycle
