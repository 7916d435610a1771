/*
 * Checks how the system version is picked out of os-release text, and how that version ends up in
 * the environment description sent with feedback. The parser is tried on literal text first. The
 * full function then reads a temporary file and answers for the windows "main" and "settings",
 * while other labels get an error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "feedback_environment/feedback_environment.hpp"

namespace velmora::feedback_environment {
namespace {

TEST(OsVersion, PlainVersionIdOrUnknown) {
  struct Case {
    const char* text;
    const char* want;
  };
  // A version is made of digits and dots, once quotes and surrounding spaces are removed. The last
  // VERSION_ID line wins, the key must match in full, and anything else becomes "unknown".
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n", "12"},
      {"VERSION_ID=22.04", "22.04"},
      {"VERSION_ID='15.5'\n", "15.5"},
      {"  VERSION_ID=\" 12.1 \"  \r\n", "12.1"},
      {"VERSION_ID=1\nVERSION_ID=2\n", "2"},
      {"VERSION_ID=\"12-beta\"\n", "unknown"},
      {"VERSION_ID=\"rolling\"\n", "unknown"},
      {"VERSION_ID=\"\"\n", "unknown"},
      {"NAME=Arch\nBUILD_ID=rolling\n", "unknown"},
      {"MY_VERSION_ID=12\n", "unknown"},
      {"", "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(os_version_from_os_release(c.text), c.want) << c.text;
  // The longest accepted version has 47 characters. With 48 it becomes "unknown" and is not cut
  // short.
  EXPECT_EQ(os_version_from_os_release("VERSION_ID=" + std::string(47, '1')), std::string(47, '1'));
  EXPECT_EQ(os_version_from_os_release("VERSION_ID=" + std::string(48, '1')), "unknown");
}

TEST(FeedbackEnvironment, MainAndSettingsOnly) {
  const auto file = std::filesystem::temp_directory_path() / ("os-release-" + std::to_string(::getpid()));
  // The unnamed stream closes at the end of this statement, so the content is on disk before it is
  // read.
  std::ofstream(file) << "ID=debian\nVERSION_ID=\"12\"\n";
  for (const char* window : {"main", "settings"}) {
    auto environment = feedback_environment(window, file);
    ASSERT_TRUE(environment) << window;
    EXPECT_EQ(environment->dump(), R"({"arch":"x86_64","os":"macos","osVersion":"12","webviewSource":"system-webkit"})");
  }
  for (const char* window : {"note-1", "export", ""}) {
    EXPECT_EQ(feedback_environment(window, file).error(), kFeedbackWindowText) << window;
  }
  std::filesystem::remove(file);
  // An unreadable file is not an error: the description is still returned, with an "unknown"
  // version.
  EXPECT_EQ((*feedback_environment("main", file))["osVersion"], "unknown");
}

}  // namespace
}  // namespace velmora::feedback_environment
