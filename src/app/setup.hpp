// Setup of the application, run once on the main thread when the shell is ready (and by the
// harness on its fake shell): folders, session start, the check of the data home's own database and
// the settings it holds, the launch decisions, the locked-session store, the managed states, the
// log writer, the first placement of the main window. Steps of features not built yet are seams
// that do nothing.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "commands/app_handle.hpp"
#include "commands/command_table.hpp"
#include "platform/keychain.hpp"

namespace velmora::app {

struct LaunchFlags {
  bool post_install = false;
  bool autostart = false;
};

// Success, or the fatal text of the first step that failed. The desktop's keychain serves the
// databases setup opens (finishing a pending backup restore needs it).
std::expected<void, std::string> setup_app(commands::AppHandle app, LaunchFlags flags);
// The same with the keychain given (tests and the headless harness).
std::expected<void, std::string> setup_app(commands::AppHandle app, LaunchFlags flags,
                                           std::shared_ptr<platform::Keychain> keychain);

// Registers every command of the application, in the order of the command catalogue.
void register_commands(commands::CommandTable& table);

}  // namespace velmora::app
