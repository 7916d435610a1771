/*
 * Runs the life of the settings window as steps on the main thread, with the calling thread
 * waiting for their result. An opening stores its attempt, builds the window and then checks that
 * the attempt is still the stored one; a cancellation works by clearing that entry. Closing hands
 * the focus back to the main window and raises the panel hold, which `recheck_settings_panel_hold`
 * later drops if the main window has no focus. The hold and the open flag live in the shared
 * `WindowPolicy`.
 */
#include "secondary_windows/settings_window.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "commands/runtime.hpp"
#include "platform/shell.hpp"
#include "secondary_windows/main_thread_wait.hpp"
#include "secondary_windows/window_table.hpp"

namespace velmora::secondary_windows {
namespace {

constexpr std::string_view kMainLabel = "main";
constexpr auto kPanelHoldRecheck = std::chrono::milliseconds(80);
constexpr std::array<std::string_view, 8> kPages = {"general", "panel",    "layout",   "shortcuts",
                                                     "account", "data", "feedback", "about"};

using Unexpected = std::unexpected<std::string>;

// Returns false on success, which `show_settings_window` passes on as "no window was built". The
// new attempt is not stored on this path, so cancelling it later leaves the existing window alone.
std::expected<bool, std::string> bring_forward(platform::Shell& shell, const std::optional<std::string>& page) {
  auto state = shell.window_state(kSettingsLabel);
  if (!state) return Unexpected(state.error());
  if (state->minimized) {
    if (auto done = shell.unminimize_window(kSettingsLabel); !done) return Unexpected(done.error());
  }
  // `state` is the snapshot from before the restore, so a window that was minimized is also shown
  // after being unminimized.
  if (!state->visible || state->minimized) {
    if (auto done = shell.show_window(kSettingsLabel); !done) return Unexpected(done.error());
  }
  if (auto done = shell.focus_window(kSettingsLabel); !done) return Unexpected(done.error());
  if (page) shell.emit_all(kSettingsPageEvent, nlohmann::json{{"page", *page}});
  return false;
}

}  // namespace

bool valid_settings_page(std::string_view page) {
  return std::find(kPages.begin(), kPages.end(), page) != kPages.end();
}

bool valid_settings_attempt(std::string_view attempt) {
  if (attempt.empty() || attempt.size() > 128) return false;
  return std::all_of(attempt.begin(), attempt.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

void emit_settings_window_event(commands::AppHandle app, app_state::WindowPolicy& policy, bool value) {
  // The exchange tells this call whether it made the change: of two calls with true in a row, the
  // first sends the event and the second sends nothing. The flag is swapped even when there is no
  // shell to send through.
  if (policy.settings_panel_hold.exchange(value) == value || app.shell == nullptr) return;
  (void)app.shell->emit_to(kMainLabel, kSettingsPanelHoldEvent, value);
}

std::expected<bool, std::string> show_settings_window(commands::AppHandle app, app_state::WindowPolicy& policy,
                                                      SettingsAttempt& attempts, std::optional<std::string> page,
                                                      std::string attempt) {
  if (page && !valid_settings_page(*page)) return Unexpected(kBadSettingsPageText);
  if (!valid_settings_attempt(attempt)) return Unexpected(kBadSettingsAttemptText);
  platform::Shell& shell = *app.shell;
  // The lambda may capture locals by reference because `on_main_thread` waits for it to finish.
  return on_main_thread(shell, [&]() -> std::expected<bool, std::string> {
    if (shell.window_exists(kSettingsLabel)) return bring_forward(shell, page);
    emit_settings_window_event(app, policy, false);
    {
      std::lock_guard lock(attempts.mutex);
      // Stored before the build so that a cancellation has something to match. The lock is
      // released before `create_window`, leaving the entry free to change during the build.
      attempts.current = attempt;
    }
    if (auto built = shell.create_window(settings_window_options(page.value_or("general"), attempt)); !built) {
      return Unexpected(built.error());
    }
    bool still_current = false;
    {
      std::lock_guard lock(attempts.mutex);
      still_current = attempts.current == attempt;
    }
    // A cleared or replaced entry means this opening is no longer wanted: its window is destroyed
    // and `settings_open` is not set.
    if (!still_current) {
      (void)shell.destroy_window(kSettingsLabel);
      return Unexpected(kSettingsOpenCancelledText);
    }
    policy.settings_open.store(true);
    return true;
  });
}

std::expected<void, std::string> cancel_settings_window_open(commands::AppHandle app, app_state::WindowPolicy& policy,
                                                             SettingsAttempt* attempts, std::string attempt) {
  platform::Shell& shell = *app.shell;
  return on_main_thread(shell, [&]() -> std::expected<void, std::string> {
    if (attempts == nullptr) return {};
    {
      std::lock_guard lock(attempts->mutex);
      // A cancellation that arrives late must not hit a newer opening: with "a-2" stored,
      // cancelling "a-1" does nothing. Clearing the entry also turns a repeated cancellation into
      // a no-op.
      if (attempts->current != attempt) return {};
      attempts->current.reset();
    }
    emit_settings_window_event(app, policy, false);
    policy.settings_open.store(false);
    if (shell.window_exists(kSettingsLabel)) return shell.destroy_window(kSettingsLabel);
    return {};
  });
}

std::expected<void, std::string> close_settings_window(commands::AppHandle app, app_state::WindowPolicy& policy,
                                                       const std::function<void(std::string)>& log_focus_failure) {
  platform::Shell& shell = *app.shell;
  return on_main_thread(shell, [&]() -> std::expected<void, std::string> {
    if (shell.window_exists(kMainLabel)) {
      auto state = shell.window_state(kMainLabel);
      const bool on_screen = state && state->visible && !state->minimized;
      // The hold makes sense just for a panel the user can see; a main window that is hidden,
      // minimized, docked away or collapsed gets neither hold nor focus. An unreadable state
      // counts as not on screen.
      if (on_screen && !policy.hidden_to_dock.load() && !policy.collapsed.load()) {
        // Raised before the focus moves and the settings window goes, so the focus changes these
        // steps cause find the hold in place.
        emit_settings_window_event(app, policy, true);
        if (auto focused = shell.focus_window(kMainLabel); !focused && log_focus_failure) {
          log_focus_failure(focused.error());
        }
      }
    }
    if (auto destroyed = shell.destroy_window(kSettingsLabel); !destroyed) {
      // The settings window is still there, so the hold raised for its closing is taken back.
      emit_settings_window_event(app, policy, false);
      return destroyed;
    }
    return {};
  });
}

void recheck_settings_panel_hold(commands::AppHandle app, std::shared_ptr<app_state::WindowPolicy> policy) {
  if (app.runtime == nullptr || app.shell == nullptr || !policy) return;
  // The task owns a share of `policy`, which keeps it alive through the delay after the caller has
  // returned.
  app.runtime->spawn([app, policy = std::move(policy)] {
    std::this_thread::sleep_for(kPanelHoldRecheck);
    platform::Shell& shell = *app.shell;
    auto main_focused = on_main_thread(shell, [&shell]() -> std::expected<bool, std::string> {
      // An error stands for "focus unknown" and its text is not used. The hold ends below just on
      // a definite false, so a missing window or a failed query leaves it as it is.
      if (!shell.window_exists(kMainLabel)) return Unexpected("");
      auto state = shell.window_state(kMainLabel);
      if (!state) return Unexpected(state.error());
      return state->focused;
    });
    if (main_focused && !*main_focused) emit_settings_window_event(app, *policy, false);
  });
}

}  // namespace velmora::secondary_windows
