#include "app_lifecycle/recovery_prompt.hpp"

#include <system_error>
#include <thread>

#include "platform/recovery.hpp"

namespace velmora::app_lifecycle {
namespace {

constexpr int kRecoveryExitStatus = 1;

void close_prompt(Lifecycle& lifecycle) { lifecycle.prompt_showing.store(false); }

void recovery_prompt(const std::shared_ptr<Lifecycle>& lifecycle, platform::Recovery& recovery, bool quit) {
  diagnostics::queue_log_event(lifecycle->log, "app.recovery_prompt",
                               nlohmann::json{{"quit", quit}, {"unsaved", lifecycle->dirty.load()}});
  const auto answer = recovery.ask(kRecoveryTitle, quit ? kQuitStuckText : kHangText);
  if (answer != platform::QuestionAnswer::yes) {
    // "No", or a prompt that could not be put on screen: keep waiting; the watchdog asks again
    // when a condition comes back.
    lifecycle->pending_activation_id.store(0);
    lifecycle->quit_requested.store(false);
    close_prompt(*lifecycle);
    return;
  }
  if (!quit) {
    if (auto relaunched = recovery.relaunch_after_self(); !relaunched) {
      diagnostics::queue_log_event(lifecycle->log, "app.recovery_spawn_failed", nlohmann::json::object());
      close_prompt(*lifecycle);
      return;
    }
  }
  recovery.end_process(kRecoveryExitStatus);
}

}  // namespace

void launch_recovery_prompt(const std::shared_ptr<Lifecycle>& lifecycle, platform::Recovery* recovery, bool quit) {
  if (!lifecycle) return;
  if (!quit && lifecycle->exit_in_progress.load()) return;
  if (lifecycle->shutting_down.load()) return;
  if (lifecycle->prompt_showing.exchange(true)) return;
  if (recovery == nullptr) {
    close_prompt(*lifecycle);
    return;
  }
  try {
    std::thread([lifecycle, recovery, quit] { recovery_prompt(lifecycle, *recovery, quit); }).detach();
  } catch (const std::system_error&) {
    // A prompt that never started must not block every later one for the rest of the run.
    close_prompt(*lifecycle);
  }
}

void launch_recovery_prompt(const commands::AppHandle& app, bool quit) {
  launch_recovery_prompt(managed_lifecycle(app), app.recovery, quit);
}

}  // namespace velmora::app_lifecycle
