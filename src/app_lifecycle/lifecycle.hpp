// The managed lifecycle record (`Lifecycle`) and the operations on it that other modules use:
// window diagnostics through the log queue, the shutting-down query, the activation of the main
// surface and the quit request.
//
// Every field is an atomic, read and written without a lock; read-modify-write steps are single
// swaps or increments. Times are lifecycle milliseconds: whole milliseconds since the record was
// created, plus 1, so that 0 means "not set". All functions may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/app_handle.hpp"
#include "diagnostics/log.hpp"
#include "lib/monotonic_clock.hpp"

namespace velmora::app_lifecycle {

struct Lifecycle {
  // `clock` must outlive the record; tests hand in a fake one.
  explicit Lifecycle(diagnostics::LogSender log_sender, const lib::MonotonicClock& clock = lib::steady_clock())
      : log(std::move(log_sender)), clock(&clock), origin(clock.now()) {}

  // Lifecycle milliseconds of the present moment (never 0).
  std::uint64_t now_ms() const {
    const auto elapsed = clock->now() - origin;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + 1;
  }
  // Milliseconds from `since` (a lifecycle time) to now, 0 when `since` lies ahead.
  std::uint64_t elapsed_since(std::uint64_t since) const {
    const std::uint64_t now = now_ms();
    return now > since ? now - since : 0;
  }

  // True while the tray hold-off lies ahead.
  bool tray_held_off() const {
    const std::uint64_t until = tray_hold_off_until_ms.load();
    return until != 0 && now_ms() < until;
  }

  const diagnostics::LogSender log;
  const lib::MonotonicClock* const clock;
  const lib::MonotonicClock::time_point origin;

  // When `exit_app` committed the running exit.
  std::atomic<std::uint64_t> exit_started_at_ms{0};
  // Last activation id handed out; the first id is 1.
  std::atomic<std::uint64_t> activation_counter{0};
  // The activation the main window has not acknowledged yet; 0 = none.
  std::atomic<std::uint64_t> pending_activation_id{0};
  // When the oldest unacknowledged activation was requested; 0 = unset.
  std::atomic<std::uint64_t> activation_requested_at_ms{0};
  // When the outstanding quit request was sent to the main window.
  std::atomic<std::uint64_t> quit_requested_at_ms{0};
  // When the main window's page last said it is alive.
  std::atomic<std::uint64_t> last_heartbeat_at_ms{0};
  // When the tray icon is next asserted again.
  std::atomic<std::uint64_t> tray_repair_due_at_ms{0};
  // Until this time the tray icon is not registered again (neither rebuilt nor re-shown), for
  // example while the program is handing over to an installer; 0 = no hold-off.
  std::atomic<std::uint64_t> tray_hold_off_until_ms{0};
  // The final exit event arrived; never cleared.
  std::atomic<bool> shutting_down{false};
  // An exit has been committed and is running; cleared when it fails.
  std::atomic<bool> exit_in_progress{false};
  // A quit request is outstanding.
  std::atomic<bool> quit_requested{false};
  // The last heartbeat said an in-window confirmation is open.
  std::atomic<bool> confirmation_open{false};
  // The last heartbeat said the page holds unsaved changes.
  std::atomic<bool> dirty{false};
  // The recovery prompt is on screen, or its thread is starting.
  std::atomic<bool> prompt_showing{false};
  // The system asked the program to quit and the forced end is being waited for.
  std::atomic<bool> system_quit_waiting{false};
  // Tray re-assertions still to do.
  std::atomic<std::uint8_t> tray_repairs_left{0};
};

// The managed Lifecycle, or null when setup registered none.
std::shared_ptr<Lifecycle> managed_lifecycle(const commands::AppHandle& app);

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
