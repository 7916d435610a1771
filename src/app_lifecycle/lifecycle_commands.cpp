/*
 * Each command first passes its caller to `require_main_window` and hands that check's error back
 * unchanged, so a refused call never reaches the state. Accepted calls store into the atomics of
 * the shared Lifecycle, queue a log event or start the recovery prompt. The prompt works on the
 * same fields: it logs `dirty`, and an answer other than yes clears the pending activation and the
 * quit request.
 */
#include "app_lifecycle/lifecycle_commands.hpp"

#include <array>
#include <utility>

#include "app_lifecycle/recovery_prompt.hpp"
#include "commands/caller_checks.hpp"
#include "platform/shell.hpp"

namespace velmora::app_lifecycle {
namespace {

// Stage names are compared exactly, so "Error" finds no entry and is refused.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kProblemEvents{{
    {"startup", "window.startup_failed"},
    {"error", "window.frontend_error"},
    {"promise", "window.frontend_promise_failed"},
}};

}  // namespace

LifecycleResult main_lifecycle_heartbeat(Lifecycle& lifecycle, std::string_view caller, bool dirty,
                                         bool confirmation) {
  if (auto main = commands::require_main_window(caller); !main) return main;
  // Three separate stores: a reader on another thread can see the new heartbeat time with the old
  // `dirty` value.
  lifecycle.last_heartbeat_at_ms.store(lifecycle.now_ms());
  lifecycle.dirty.store(dirty);
  lifecycle.confirmation_open.store(confirmation);
  return {};
}

LifecycleResult acknowledge_main_activation(Lifecycle& lifecycle, std::string_view caller, std::uint64_t id,
                                            bool main_shown) {
  if (auto main = commands::require_main_window(caller); !main) return main;
  std::uint64_t expected = id;
  // The exchange clears the id only if it is still the pending one. With 7 pending, a late
  // acknowledgement of 6 leaves 7 in place and logs nothing, yet the caller still gets success.
  if (main_shown && lifecycle.pending_activation_id.compare_exchange_strong(expected, 0)) {
    diagnostics::queue_log_event(lifecycle.log, "window.activation_completed", nlohmann::json{{"id", id}});
  }
  return {};
}

LifecycleResult cancel_native_quit(Lifecycle& lifecycle, std::string_view caller) {
  if (auto main = commands::require_main_window(caller); !main) return main;
  lifecycle.quit_requested.store(false);
  return {};
}

LifecycleResult main_lifecycle_problem(Lifecycle& lifecycle, std::string_view caller, std::string_view stage) {
  if (auto main = commands::require_main_window(caller); !main) return main;
  for (const auto& [name, event] : kProblemEvents) {
    if (name == stage) {
      diagnostics::queue_log_event(lifecycle.log, event, nlohmann::json::object());
      return {};
    }
  }
  return std::unexpected(std::string(kUnknownStageText));
}

LifecycleResult recover_application(const commands::AppHandle& app, std::string_view caller, std::string_view action) {
  if (auto main = commands::require_main_window(caller); !main) return main;
  if (action == "activation") {
    // Success means only that the request was passed on; the launch returns silently when, for
    // example, a prompt is already showing.
    launch_recovery_prompt(app, false);
  } else if (action == "quit") {
    launch_recovery_prompt(app, true);
  } else {
    return std::unexpected(std::string(kUnknownActionText));
  }
  return {};
}

bool is_window_shown(const commands::AppHandle& app, std::string_view label) {
  if (app.shell == nullptr) return false;
  // A failed query counts as not shown.
  auto visible = app.shell->window_visible(label);
  return visible && *visible;
}

}  // namespace velmora::app_lifecycle
