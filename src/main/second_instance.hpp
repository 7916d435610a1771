// What the running instance does when the program is launched again: bring the main window (or
// its sign-in view) forward, unless the new launch was an automatic start at login. Runs on the
// single-instance listener thread; bringing the window forward is the activation road's business.
#pragma once

#include <span>
#include <string>

#include "commands/app_handle.hpp"

namespace velmora::app_main {

void on_second_instance(commands::AppHandle app, std::span<const std::string> arguments);

}  // namespace velmora::app_main
