/*
 * Answers questions about the command line by comparing whole arguments; the start-up flags and
 * the activation decision all go through any_has_flag, so they share one matching rule.
 */
#include "launch/launch_flags.hpp"

#include <algorithm>

namespace velmora::launch {

bool has_flag(std::string_view argument, std::string_view flag) {
  return argument.size() == flag.size() && argument == flag;
}

bool any_has_flag(std::span<const std::string> arguments, std::string_view flag) {
  return std::ranges::any_of(arguments, [flag](const std::string& a) { return has_flag(a, flag); });
}

LaunchFlags read_launch_flags(std::span<const std::string> arguments) {
  LaunchFlags flags;
  flags.autostart = any_has_flag(arguments, kAutostartFlag);
  flags.post_install = any_has_flag(arguments, kPostInstallFlag);
  return flags;
}

bool second_launch_activates(std::span<const std::string> arguments) {
  // An empty argument list activates as well.
  return !any_has_flag(arguments, kAutostartFlag);
}

}  // namespace velmora::launch
