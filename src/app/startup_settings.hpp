// The stored settings that start-up acts on, read from the `settings` object of the data home's
// own database, and the launch decisions that follow from them. Pure rules: no input, no state.
#pragma once

#include <nlohmann/json.hpp>

#include "launch/launch_flags.hpp"

namespace velmora::app {

struct StartupSettings {
  bool register_autostart = true;     // `autoStart` is not exactly false
  bool start_hidden_to_tray = false;  // `startHiddenToTray` is exactly true
  bool auto_collapse = true;          // `isAutoSideCollapseEnabled` is not exactly false
  bool always_on_top = true;          // `alwaysOnTop` is not exactly false
  double expanded_width = 500;        // `expandedWidth`, else `width`: a number raised to 360, else 500
};

// `settings` may be anything (null when the database holds none): what is not an object has no keys.
StartupSettings read_startup_settings(const nlohmann::json& settings);

// The main window starts hidden only for a launch at login with hide-to-tray and no forced reveal.
bool starts_hidden(const StartupSettings& settings, const launch::LaunchFlags& flags, bool forced_reveal);

}  // namespace velmora::app
