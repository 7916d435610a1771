// Launch flags: the command-line switches the program reacts to at start and when it is launched
// again while it runs. A flag counts only when one argument equals it exactly (same length, same
// bytes): no prefix, no "=value", no case folding; its position does not matter.
// Pure functions; safe from any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmora::launch {

inline constexpr std::string_view kRecoveryParentFlag = "--velmora-recovery-parent";
inline constexpr std::string_view kAutostartFlag = "--velmora-autostart";
inline constexpr std::string_view kPostInstallFlag = "--velmora-post-install";
// Our own switch for end-to-end tests: opens the web context to WebDriver.
inline constexpr std::string_view kAutomationFlag = "--automation";

// What setup acts on: an automatic start at login, the first start after installing.
struct LaunchFlags {
  bool post_install = false;
  bool autostart = false;
};

bool has_flag(std::string_view argument, std::string_view flag);
bool any_has_flag(std::span<const std::string> arguments, std::string_view flag);

// The two flags handed to setup, each from its own pass over the arguments.
LaunchFlags read_launch_flags(std::span<const std::string> arguments);

// Whether a later launch of the program should bring the running instance forward: not when it
// was an automatic start at login.
bool second_launch_activates(std::span<const std::string> arguments);

}  // namespace velmora::launch
