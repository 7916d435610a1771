// The main window's part of setup: its surface state (the fade, and the tray icon the activation
// road shows again) and the application's will-hide observer that keeps a rail-docked panel on
// screen. The docking engine is set up beside it.
//
// Threading: setup's thread (the main thread), once.
#pragma once

#include "commands/app_handle.hpp"

namespace velmora::app {

void manage_main_surface(commands::AppHandle app);

}  // namespace velmora::app
