// Setup of the application, run once on the main thread when the shell is ready (and by the
// harness on its fake shell): folders, session start, managed states, the log writer, the first
// placement of the main window. Steps of features not built yet are absent.
#pragma once

#include <expected>
#include <string>

#include "commands/app_handle.hpp"
#include "commands/command_table.hpp"

namespace velmora::app {

struct LaunchFlags {
  bool post_install = false;
  bool autostart = false;
};

// Success, or the fatal text of the first step that failed.
std::expected<void, std::string> setup_app(commands::AppHandle app, LaunchFlags flags);

// Registers every command of the application, in the order of the command catalogue.
void register_commands(commands::CommandTable& table);

}  // namespace velmora::app
