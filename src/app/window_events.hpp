// What a system close, a destruction or a change of focus means for each window: the one handler
// every window's events go to (installed by setup on the window shell).
//
// Threading: the main thread (the shell calls it there).
#pragma once

#include <filesystem>
#include <string_view>

#include "commands/app_handle.hpp"
#include "platform/windows.hpp"

namespace velmora::app {

// True for a close request the handler prevents.
bool handle_window_event(commands::AppHandle app, std::string_view label, platform::WindowEvent event);

// Closes or hides every secondary window at sign-out (on the main thread; waits for it).
void close_account_windows(commands::AppHandle app);

// Setup's part: the states the secondary windows share (the calendar's, with its preference files
// in `app_data_folder`, and the note windows' registry), and the handler on the window shell.
void manage_secondary_windows(commands::AppHandle app, const std::filesystem::path& app_data_folder);

}  // namespace velmora::app
