#include "app_lifecycle/lifecycle.hpp"

#include "commands/state_registry.hpp"
#include "platform/shell.hpp"

namespace velmora::app_lifecycle {
namespace {

constexpr std::string_view kMainLabel = "main";

}  // namespace

std::shared_ptr<Lifecycle> managed_lifecycle(const commands::AppHandle& app) {
  return app.states ? app.states->get<Lifecycle>() : nullptr;
}

void log_window_event(commands::AppHandle app, std::string_view event, nlohmann::json context) {
  if (auto lifecycle = managed_lifecycle(app)) {
    diagnostics::queue_log_event(lifecycle->log, event, std::move(context));
  }
}

bool is_shutting_down(commands::AppHandle app) {
  auto lifecycle = managed_lifecycle(app);
  return lifecycle && (lifecycle->shutting_down.load() || lifecycle->exit_in_progress.load());
}

// Once per outstanding request and never during a committed exit; logs `app.quit_requested`.
void request_app_quit(commands::AppHandle app) {
  auto lifecycle = managed_lifecycle(app);
  if (!lifecycle) return;
  if (lifecycle->exit_in_progress.load()) return;
  if (lifecycle->quit_requested.exchange(true)) return;
  lifecycle->quit_requested_at_ms.store(lifecycle->now_ms());
  diagnostics::queue_log_event(lifecycle->log, "app.quit_requested", nlohmann::json::object());
  // A page that never hears it is the watchdog's to notice.
  if (app.shell != nullptr) (void)app.shell->emit_to(kMainLabel, "request-app-quit", nullptr);
}

}  // namespace velmora::app_lifecycle
