/*
 * Saves startup settings to a small JSON file with remember_startup_settings and checks what lands
 * on disk and what read_device_copy gives back. Every test starts in an empty temporary folder
 * named after the process id, which is removed afterwards. The results are observed as raw text,
 * file permissions, modification time and the parsed value.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "startup_preferences/device_copy.hpp"

namespace velmora::startup_preferences {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class DeviceCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("velmora-startup-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string text() const {
    std::ifstream in(folder_ / kDeviceCopyName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path folder_;
};

TEST_F(DeviceCopy, KeepsOnlyTheStartupKeysAndRewritesOnlyOnChange) {
  const Json settings = {{"autoStart", false}, {"themeId", "warm-order"}, {"width", 640}, {"noteText", "private"}};
  remember_startup_settings(folder_, settings);
  EXPECT_EQ(Json::parse(text()), (Json{{"autoStart", false}, {"width", 640}}));
  // Masking with perms::all drops the set-id and sticky bits, leaving read and write for the owner
  // alone.
  EXPECT_EQ(fs::status(folder_ / kDeviceCopyName).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // An unchanged save leaves the file alone; a change of another key does not count.
  const auto written = fs::last_write_time(folder_ / kDeviceCopyName);
  // Moving the time back an hour makes a rewrite visible even where file times are too coarse to
  // tell two quick writes apart.
  fs::last_write_time(folder_ / kDeviceCopyName, written - std::chrono::hours(1));
  remember_startup_settings(folder_, Json{{"autoStart", false}, {"width", 640}, {"themeId", "matcha-calm"}});
  EXPECT_EQ(fs::last_write_time(folder_ / kDeviceCopyName), written - std::chrono::hours(1));

  remember_startup_settings(folder_, Json{{"autoStart", true}});
  // width is gone because the copy is replaced by the new settings, not merged with them.
  EXPECT_EQ(read_device_copy(folder_), (Json{{"autoStart", true}}));
}

TEST_F(DeviceCopy, AMissingOrDamagedCopyIsNone) {
  EXPECT_EQ(read_device_copy(folder_), std::nullopt);
  // The last two are valid JSON but not objects, and count as damaged too.
  for (const char* damaged : {"", "{", "[1,2]", "\"text\""}) {
    std::ofstream(folder_ / kDeviceCopyName) << damaged;
    EXPECT_EQ(read_device_copy(folder_), std::nullopt) << damaged;
  }
  // Settings that are not an object hold no keys.
  remember_startup_settings(folder_, Json(nullptr));
  // Null settings still write a file, replacing the damaged one; an empty object is a different
  // answer from no copy.
  EXPECT_EQ(read_device_copy(folder_), Json::object());
}

}  // namespace
}  // namespace velmora::startup_preferences
