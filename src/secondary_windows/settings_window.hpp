// The detached settings window (label "settings"): opened by the main window for one page and one
// opening attempt, cancelled by it when the page takes too long, closed by the settings page
// itself. After the settings page closes while the panel is on screen, the panel is held open
// (`settings_panel_hold`) until the main window loses the keyboard focus.
//
// Threading: the operations hand their window work to the main thread and wait for it; any
// thread. `SettingsAttempt` is guarded by its own lock.
#pragma once

#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app_state/window_policy.hpp"
#include "commands/app_handle.hpp"

namespace velmora::secondary_windows {

inline constexpr char kSettingsPageEvent[] = "settings-page";
inline constexpr char kSettingsPanelHoldEvent[] = "settings-panel-hold";
inline constexpr char kSettingsWindowClosedEvent[] = "settings-window-closed";

inline constexpr char kBadSettingsPageText[] = "设置分类无效";
inline constexpr char kBadSettingsAttemptText[] = "设置打开标识无效";
inline constexpr char kSettingsOpenCancelledText[] = "设置打开已取消";

// The opening attempt the current settings window is being built for.
struct SettingsAttempt {
  std::mutex mutex;
  std::optional<std::string> current;
};

// One of "general", "panel", "layout", "shortcuts", "account", "data", "feedback", "about".
bool valid_settings_page(std::string_view page);
// 1 to 128 characters, each an ASCII letter, a digit or "-".
bool valid_settings_attempt(std::string_view attempt);

// Swaps `settings_panel_hold` to `value`; a change is sent to `main` as "settings-panel-hold".
void emit_settings_window_event(commands::AppHandle app, app_state::WindowPolicy& policy, bool value);

// True: a window was built for `attempt`; false: the existing window was brought forward (and
// sent "settings-page" when a page was given). The caller has checked it is `main`.
std::expected<bool, std::string> show_settings_window(commands::AppHandle app, app_state::WindowPolicy& policy,
                                                      SettingsAttempt& attempts, std::optional<std::string> page,
                                                      std::string attempt);
std::expected<void, std::string> cancel_settings_window_open(commands::AppHandle app, app_state::WindowPolicy& policy,
                                                             SettingsAttempt* attempts, std::string attempt);
// `log_focus_failure` hears the shell's text when `main` could not take the focus back.
std::expected<void, std::string> close_settings_window(commands::AppHandle app, app_state::WindowPolicy& policy,
                                                       const std::function<void(std::string)>& log_focus_failure);

// The re-check after a window lost the focus while the panel is held: 80 ms later, the hold ends
// when `main` definitely has no focus. Runs in the background.
void recheck_settings_panel_hold(commands::AppHandle app, std::shared_ptr<app_state::WindowPolicy> policy);

}  // namespace velmora::secondary_windows
