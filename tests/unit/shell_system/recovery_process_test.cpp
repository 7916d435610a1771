// Which program the recovery relaunch starts: the running executable, unless it was replaced while
// running, when the path the program was started from stands in for it.
#include "platform/desktop/recovery_process.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::platform::desktop {
namespace {

TEST(RecoveryProcess, TheExecutableIsTheLinkTargetUnlessItWasReplaced) {
  const auto cwd = std::filesystem::current_path();
  struct Case {
    const char* name;
    std::optional<std::string> link, first;
    std::optional<std::filesystem::path> expected;
  } cases[] = {
      {"running file", "/opt/pemblor/velmora", "velmora", "/opt/pemblor/velmora"},
      {"replaced by an update", "/opt/pemblor/velmora (deleted)", "/opt/pemblor/velmora", "/opt/pemblor/velmora"},
      {"replaced, started by a relative path", "/opt/pemblor/velmora (deleted)", "build/bin/velmora",
       cwd / "build/bin/velmora"},
      {"no link, argv[0] known", std::nullopt, "/usr/bin/velmora", "/usr/bin/velmora"},
      {"replaced and argv[0] unknown", "/opt/pemblor/velmora (deleted)", std::nullopt, std::nullopt},
      {"nothing known", std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choose_executable(c.link, c.first), c.expected);
  }
}

TEST(RecoveryProcess, TheRunningTestProgramIsFound) {
  auto found = running_executable();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->filename(), "shell_system_tests");
}

}  // namespace
}  // namespace velmora::platform::desktop
