/*
 * Tests the small files that hold the calendar's pinned flag, its bottom flag and its frame, using
 * CalendarPreferences on a temporary folder. A flag that is missing or unreadable reads as false,
 * and the name of an unreadable one goes to a callback, which the fixture collects. Writes report
 * failure to the caller and replace the file as a whole.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "secondary_windows/calendar_preferences.hpp"
#include "tests/support/temp_dir.hpp"

namespace velmora::secondary_windows {
namespace {

namespace fs = std::filesystem;

class CalendarPreferencesTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& text) { std::ofstream(folder() / name) << text; }
  std::string content(const std::string& name) {
    std::ifstream in(folder() / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // This folder below the temporary one does not exist at first, so tests that put files create
  // it, while the write test leaves that to the first write.
  fs::path folder() const { return dir.path() / "support"; }

  // The order of these members matters: prefs is built from folder(), which uses dir, and its
  // callback fills unreadable, so both must be declared before it.
  test_support::TempDir dir;
  std::vector<std::string> unreadable;
  CalendarPreferences prefs{folder(), [this](std::string_view file, std::string) {
                              unreadable.emplace_back(file);
                            }};
};

TEST_F(CalendarPreferencesTest, ThePinnedPreferenceReadsFalseUnlessTheFileSaysTrue) {
  struct Case {
    const char* content;  // nullptr: no file
    bool pinned;
    bool logged;
  };
  // null is valid JSON and reads as false without a report. Text of the wrong type and broken JSON
  // also read as false, but are reported.
  const Case cases[] = {
      {nullptr, false, false}, {"true", true, false}, {"false", false, false},
      {"null", false, false},  {"\"yes\"", false, true}, {"tru", false, true},
  };
  fs::create_directories(folder());
  for (const auto& c : cases) {
    fs::remove(folder() / kCalendarFixedFile);
    if (c.content) put(kCalendarFixedFile, c.content);
    unreadable.clear();
    EXPECT_EQ(prefs.read_fixed(), c.pinned) << (c.content ? c.content : "no file");
    EXPECT_EQ(!unreadable.empty(), c.logged) << (c.content ? c.content : "no file");
  }
}

TEST_F(CalendarPreferencesTest, AnUnreadableFileIsOverwrittenByTheNextWrite) {
  fs::create_directories(folder());
  put(kCalendarFixedFile, "{broken");
  put(kCalendarBottomFile, "[1,");
  EXPECT_FALSE(prefs.read_fixed());
  EXPECT_FALSE(prefs.read_bottom());
  EXPECT_EQ(unreadable, (std::vector<std::string>{kCalendarFixedFile, kCalendarBottomFile}));

  // A write does not depend on the old content, so a broken file costs only the value it held.
  ASSERT_TRUE(prefs.write_fixed(true));
  ASSERT_TRUE(prefs.write_bottom_off());
  EXPECT_TRUE(prefs.read_fixed());
  EXPECT_EQ(content(kCalendarBottomFile), "false");
}

TEST_F(CalendarPreferencesTest, WritesArePrivateAtomicAndLeaveNoTemporary) {
  ASSERT_TRUE(prefs.write_bounds({-20, 30, 1100, 740}));  // the folder is made on the way
  EXPECT_EQ(content(kCalendarBoundsFile), R"({"x":-20,"y":30,"width":1100,"height":740})");
  EXPECT_EQ(prefs.read_bounds(), (CalendarBounds{-20, 30, 1100, 740}));
  struct stat info {};
  ASSERT_EQ(::stat((folder() / kCalendarBoundsFile).c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions: the owner alone may
  // read the file or enter the folder.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& entry : fs::directory_iterator(folder())) EXPECT_FALSE(entry.path().string().ends_with(".tmp"));

  // A write that cannot rename (a folder in the target's place) fails with the calendar's text and
  // removes its temporary.
  fs::create_directories(folder() / kCalendarFixedFile / "inside");
  auto failed = prefs.write_fixed(true);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with(kCalendarSaveFailedText)) << failed.error();
  // The search goes by the start of the temporary's name, so one left behind is found whatever its
  // ending.
  for (const auto& entry : fs::directory_iterator(folder())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("calendar-fixed-")) << entry.path();
  }
}

TEST_F(CalendarPreferencesTest, AStoredFrameOfAnInvalidSizeIsNoFrame) {
  fs::create_directories(folder());
  // A width of 0 and a height of 20001 are well-formed JSON but outside the allowed sizes, so they
  // give no frame, just as garbage does.
  for (const char* text : {R"({"x":0,"y":0,"width":0,"height":600})", "[0,0,800,20001]", "garbage"}) {
    put(kCalendarBoundsFile, text);
    EXPECT_EQ(prefs.read_bounds(), std::nullopt) << text;
  }
  put(kCalendarBoundsFile, "[5,6,800,600]");
  EXPECT_EQ(prefs.read_bounds(), (CalendarBounds{5, 6, 800, 600}));
}

}  // namespace
}  // namespace velmora::secondary_windows
