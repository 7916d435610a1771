/*
 * Checks how command line arguments become launch flags and whether a second launch brings the
 * running instance forward. A flag counts only when a whole argument equals it, in exact case and
 * at whatever position.
 */
#include "launch/launch_flags.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::launch {
namespace {

TEST(LaunchFlags, OnlyExactArgumentsCount) {
  struct Case {
    std::vector<std::string> args;
    bool autostart;
    bool post_install;
  };
  // The explicit length of 20 keeps the zero byte behind the 19 characters of the flag. A
  // comparison that stops at the zero would take that argument for the real flag.
  const std::vector<Case> cases = {
      {{"velmora"}, false, false},
      {{"velmora", "--velmora-autostart"}, true, false},
      {{"--velmora-autostart", "velmora"}, true, false},  // position does not matter
      {{"velmora", "--velmora-autostart=1"}, false, false},
      {{"velmora", "--velmora-autostart="}, false, false},
      {{"velmora", "--VELMORA-AUTOSTART"}, false, false},
      {{"velmora", "--velmora-autostar"}, false, false},
      {{"velmora", " --velmora-autostart"}, false, false},
      {{"velmora", std::string("--velmora-autostart\0", 20)}, false, false},
      {{"velmora", "--velmora-post-install", "--velmora-autostart"}, true, true},
      {{"velmora", "--Velmora-Post-Install"}, false, false},
  };
  for (const auto& c : cases) {
    auto flags = read_launch_flags(c.args);
    EXPECT_EQ(flags.autostart, c.autostart) << c.args.back();
    EXPECT_EQ(flags.post_install, c.post_install) << c.args.back();
  }
}

TEST(LaunchFlags, SecondLaunchWithAutostartLeavesTheRunningInstanceAlone) {
  EXPECT_TRUE(second_launch_activates(std::vector<std::string>{"/usr/bin/velmora"}));
  // With a value attached it is no longer the autostart flag, so this counts as an ordinary
  // launch.
  EXPECT_TRUE(second_launch_activates(std::vector<std::string>{"/usr/bin/velmora", "--velmora-autostart=yes"}));
  EXPECT_FALSE(second_launch_activates(std::vector<std::string>{"/usr/bin/velmora", "x", "--velmora-autostart"}));
}

}  // namespace
}  // namespace velmora::launch
