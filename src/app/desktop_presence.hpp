// The setup steps of the program's desktop presence: launch at login registered again, the tray's
// states, the application menu, the Dock menu and the tray icon, and the global shortcuts.
//
// Threading: setup's thread (the main thread), once.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "commands/app_handle.hpp"

namespace velmora::app {

// Registers the login item again (the program may have moved since it was written).
std::expected<void, std::string> reregister_launch_at_login(commands::AppHandle app);

// The tray's attention flag and re-assertion bookkeeping, before any command can run.
void manage_tray_states(commands::AppHandle app);

// The application menu and the Dock menu (their failures are fatal), then the tray icon (a failure
// is left to the watchdog's next probe) and the handlers of its clicks and menu.
std::expected<void, std::string> build_menus_and_tray(commands::AppHandle app,
                                                      const std::filesystem::path& app_data_folder);

// The shortcut settings of `shortcuts.json`, both global shortcuts registered.
void restore_shortcuts(commands::AppHandle app, const std::filesystem::path& app_data_folder);

}  // namespace velmora::app
