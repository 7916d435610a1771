/*
 * Runs the shortcut settings functions against an in-memory facility and shell, with a real JSON
 * file in a temporary folder. Most tests call restore_global_shortcuts first, to load the file and
 * register the two global combinations, and then change the map or switch recording on and off.
 * The outcome is read from four places that have to agree: the combinations held by the facility,
 * the snapshot of the state, the bytes of the file and the events sent to the shell. What lasts
 * between calls lives in ShortcutSettingsState and the fakes; the services value is made anew for
 * each call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "global_shortcuts/shortcut_settings.hpp"
#include "platform/fake/fake_desktop_session.hpp"
#include "platform/fake/fake_shell.hpp"

namespace velmora::global_shortcuts {
namespace {

namespace fs = std::filesystem;

// The combinations that showPanel and quickAdd fall back to: a map that leaves one out still
// registers it, and the snapshot then lists it with this value.
constexpr const char* kShow = "Ctrl+Shift+Space";
constexpr const char* kQuick = "Ctrl+Shift+Enter";
// Only the beginning of the message: it ends in an open bracket, after which come the facility's
// own text and the closing bracket.
constexpr const char* kTaken = "快捷键被系统或其他应用占用，请更换组合（";
constexpr const char* kLost = "快捷键未能恢复，请重新设置组合";

class ShortcutSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders. A folder left behind under the same name is removed first, so no stored file leaks
    // into start-up.
    folder_ = fs::temp_directory_path() /
              ("velmora-shortcuts-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The callback gets the position of the pressed shortcut, 0 for showPanel and 1 for quickAdd,
    // and keeps the order of presses.
    state_ = std::make_unique<ShortcutSettingsState>(folder_ / "shortcuts.json",
                                                     [this](std::size_t index) { pressed_.push_back(index); });
  }
  void TearDown() override { fs::remove_all(folder_); }

  ShortcutServices services() { return {facility_, &shell_}; }
  void start() { restore_global_shortcuts(services(), *state_); }
  // A missing file reads as empty text, so comparing two results also works before the first save.
  // Where absence itself matters, the test asks fs::exists.
  std::string file() const {
    std::ifstream in(state_->path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> events() const {
    std::vector<std::string> names;
    for (const auto& e : shell_.events()) names.push_back(e.event);
    return names;
  }

  fs::path folder_;
  platform::fake::FakeShell shell_;
  platform::fake::FakeGlobalShortcuts facility_;
  std::unique_ptr<ShortcutSettingsState> state_;
  std::vector<std::size_t> pressed_;
};

// Builds a map of exactly count entries, for a count of two or more. many(64) adds id0 to id61 to
// the two global ones; their values repeat after ten, which is allowed because only the global
// pair must differ.
Bindings many(std::size_t count) {
  Bindings out{{"showPanel", kShow}, {"quickAdd", kQuick}};
  for (std::size_t i = 0; out.size() < count; ++i) out["id" + std::to_string(i)] = "Ctrl+" + std::to_string(i % 10);
  return out;
}

TEST_F(ShortcutSettingsTest, LimitsAndFormatsAreCheckedBeforeAnythingChanges) {
  start();
  struct Case {
    const char* what;
    Bindings bindings;
    std::string error;  // empty: accepted
  };
  // Only showPanel and quickAdd are parsed as hotkeys: for other ids "x" or sixty letters pass, as
  // long as id, length and ASCII limits hold. The pair is compared after defaults and normalizing:
  // showPanel set to Ctrl+Shift+Enter meets the quickAdd default, and Meta+K equals Super+K.
  const std::vector<Case> cases{
      {"64 entries", many(64), ""},
      {"65 entries", many(65), "快捷键设置不正确"},
      {"id of 40 bytes", {{std::string(40, 'a'), "x"}}, ""},
      {"id of 41 bytes", {{std::string(41, 'a'), "x"}}, "快捷键设置不正确"},
      {"combination of 60 bytes", {{"x", std::string(60, 'a')}}, ""},
      {"combination of 61 bytes", {{"x", std::string(61, 'a')}}, "快捷键设置不正确"},
      {"non-ASCII combination", {{"x", "Ctrl+\xE5\xAD\x97"}}, "快捷键设置不正确"},
      {"bad showPanel", {{"showPanel", "Ctrl+Nope"}}, "显示主面板快捷键格式不正确"},
      {"bad quickAdd", {{"quickAdd", "Shift"}}, "快速添加快捷键格式不正确"},
      {"pair equal through the default", {{"showPanel", kQuick}}, "两个全局快捷键不能相同"},
      {"pair equal after Meta", {{"showPanel", "Meta+K"}, {"quickAdd", "Super+K"}}, "两个全局快捷键不能相同"},
  };
  for (const auto& c : cases) {
    // Read again in each round, because the accepted cases save their map and so change what a
    // refused one must leave untouched.
    const std::string before = file();
    auto result = update_shortcut_settings(services(), *state_, c.bindings);
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.what << ": " << (result ? "" : result.error());
    } else {
      ASSERT_FALSE(result) << c.what;
      EXPECT_EQ(result.error(), c.error) << c.what;
      EXPECT_EQ(file(), before) << c.what;
    }
  }
}

TEST_F(ShortcutSettingsTest, AChangeRegistersSavesAndAnnouncesTheWholeMap) {
  start();
  EXPECT_EQ(facility_.registered(), (std::vector<std::string>{"Ctrl+Shift+Enter", "Ctrl+Shift+Space"}));
  auto result = update_shortcut_settings(services(), *state_, {{"search", "Ctrl+K"}, {"quickAdd", "Alt+Q"}});
  ASSERT_TRUE(result) << result.error();
  // showPanel is not in the new map, so it keeps its default combination. "search" is stored but
  // never reaches the facility.
  EXPECT_EQ(facility_.registered(), (std::vector<std::string>{"Alt+Q", "Ctrl+Shift+Space"}));
  // The file holds the map as it was given, without the showPanel default; defaults are filled in
  // when the settings are read.
  EXPECT_EQ(file(), R"({"bindings":{"quickAdd":"Alt+Q","search":"Ctrl+K"},"errors":{}})");
  EXPECT_EQ(events(), std::vector<std::string>{"velmora-shortcuts-changed"});
  // The event carries the same JSON as the file, so a listener needs no second read.
  EXPECT_EQ(shell_.events().back().payload, nlohmann::json::parse(file()));
  ASSERT_TRUE(facility_.press("Alt+Q"));
  ASSERT_TRUE(facility_.press("Ctrl+Shift+Space"));
  EXPECT_EQ(pressed_, (std::vector<std::size_t>{1, 0}));
}

TEST_F(ShortcutSettingsTest, ATakenCombinationRollsBackToTheOldShortcut) {
  start();
  // Taken after start-up, so the old pair is registered and only the new combination is refused.
  facility_.take("Alt+Q");
  auto result = update_shortcut_settings(services(), *state_, {{"quickAdd", "Alt+Q"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), std::string(kTaken) + "组合键已被其他程序占用：Alt+Q）");
  EXPECT_EQ(facility_.registered(), (std::vector<std::string>{"Ctrl+Shift+Enter", "Ctrl+Shift+Space"}));
  EXPECT_TRUE(shortcut_settings_snapshot(*state_).errors.empty());
  EXPECT_EQ(shortcut_settings_snapshot(*state_).bindings.at("quickAdd"), kQuick);
  // Start-up writes no file and the refused change must not either, so there is still none.
  EXPECT_FALSE(fs::exists(state_->path));
  EXPECT_TRUE(events().empty());
}

TEST_F(ShortcutSettingsTest, AFailedSaveWithdrawsTheNewShortcutsAndRestoresTheOld) {
  start();
  fs::create_directories(state_->path);  // a folder where the file goes: the rename fails
  auto result = update_shortcut_settings(services(), *state_, {{"showPanel", "Alt+P"}, {"quickAdd", "Alt+Q"}});
  ASSERT_FALSE(result);
  // Only the beginning is compared, as the rest is the reason the save failed.
  EXPECT_TRUE(result.error().starts_with("快捷键未能保存：")) << result.error();
  // The save comes after registering, so by now Alt+P and Alt+Q were active and had to be released
  // before the old pair could return.
  EXPECT_EQ(facility_.registered(), (std::vector<std::string>{"Ctrl+Shift+Enter", "Ctrl+Shift+Space"}));
}

TEST_F(ShortcutSettingsTest, AnOldShortcutThatCannotComeBackIsNamedAndMarked) {
  start();
  facility_.take("Alt+Q");
  facility_.take("Ctrl+Shift+Enter");  // taken by someone else the moment it is released
  auto result = update_shortcut_settings(services(), *state_, {{"quickAdd", "Alt+Q"}});
  ASSERT_FALSE(result);
  // Two things failed here, Alt+Q and the way back to Ctrl+Shift+Enter, and the message names
  // both.
  EXPECT_NE(result.error().find("；恢复原快捷键失败："), std::string::npos) << result.error();
  auto settings = shortcut_settings_snapshot(*state_);
  // The binding that could not come back gets an error of its own; showPanel was not part of the
  // change and stays registered without one.
  EXPECT_EQ(settings.errors, (Errors{{"quickAdd", kLost}}));
  EXPECT_EQ(facility_.registered(), std::vector<std::string>{"Ctrl+Shift+Space"});
}

TEST_F(ShortcutSettingsTest, AFailedReleaseRestoresWhatWasReleased) {
  start();
  // Releasing fails for this combination alone. Whichever of the two is released first, both old
  // ones must be registered at the end, and the facility's text is passed on without a prefix.
  facility_.fail("unregister_hotkey", "释放失败", "Ctrl+Shift+Enter");
  auto result = update_shortcut_settings(services(), *state_, {{"showPanel", "Alt+P"}, {"quickAdd", "Alt+Q"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "释放失败");
  EXPECT_EQ(facility_.registered(), (std::vector<std::string>{"Ctrl+Shift+Enter", "Ctrl+Shift+Space"}));
  EXPECT_TRUE(shortcut_settings_snapshot(*state_).errors.empty());
}

TEST_F(ShortcutSettingsTest, ChangingOneShortcutKeepsTheOtherAndItsError) {
  // Taken before start-up: the failure is recorded under showPanel and quickAdd is registered all
  // the same.
  facility_.take(kShow);
  start();
  EXPECT_EQ(shortcut_settings_snapshot(*state_).errors.count("showPanel"), 1u);
  // Succeeds although showPanel is still unregistered: a shortcut that the change does not touch
  // neither blocks it nor loses its error.
  ASSERT_TRUE(update_shortcut_settings(services(), *state_, {{"quickAdd", "Alt+Q"}}));
  auto settings = shortcut_settings_snapshot(*state_);
  EXPECT_EQ(settings.errors.count("showPanel"), 1u);
  EXPECT_EQ(facility_.registered(), std::vector<std::string>{"Alt+Q"});
}

TEST_F(ShortcutSettingsTest, RecordingSuspendsBothAndResumingRestoresThem) {
  start();
  ASSERT_TRUE(set_shortcut_recording(services(), *state_, true));
  ASSERT_TRUE(set_shortcut_recording(services(), *state_, true));  // already recording: nothing
  EXPECT_TRUE(facility_.registered().empty());
  // Suspending is not a change of settings, so nothing is announced.
  EXPECT_TRUE(events().empty());
  // Saved while recording: only the changed one is registered, nothing is marked lost.
  ASSERT_TRUE(update_shortcut_settings(services(), *state_, {{"quickAdd", "Alt+Q"}}));
  EXPECT_EQ(facility_.registered(), std::vector<std::string>{"Alt+Q"});
  ASSERT_TRUE(set_shortcut_recording(services(), *state_, false));
  EXPECT_EQ(facility_.registered(), (std::vector<std::string>{"Alt+Q", "Ctrl+Shift+Space"}));
  // One event for the save made while recording and one for resuming.
  EXPECT_EQ(events(), (std::vector<std::string>{"velmora-shortcuts-changed", "velmora-shortcuts-changed"}));
}

TEST_F(ShortcutSettingsTest, ResumingReportsAShortcutThatCannotBeRegistered) {
  start();
  ASSERT_TRUE(set_shortcut_recording(services(), *state_, true));
  facility_.take(kShow);
  auto resumed = set_shortcut_recording(services(), *state_, false);
  ASSERT_FALSE(resumed);
  EXPECT_TRUE(resumed.error().starts_with(kTaken));
  // The returned text is also stored under the shortcut's id, and the event goes out despite the
  // failure, so the page can show it.
  EXPECT_EQ(shortcut_settings_snapshot(*state_).errors.at("showPanel"), resumed.error());
  EXPECT_EQ(events(), std::vector<std::string>{"velmora-shortcuts-changed"});
}

TEST_F(ShortcutSettingsTest, DamagedFilesStartWithTheDefaultsAndAreLeftAlone) {
  // Each text is unusable in its own way: cut-off JSON, a list at the top, a list as bindings, a
  // number as combination, and a showPanel that equals the quickAdd default.
  const char* damaged[] = {"{", "[]", R"({"bindings":[]})", R"({"bindings":{"showPanel":3}})",
                           R"({"bindings":{"showPanel":"Ctrl+Shift+Enter"}})"};
  for (const char* text : damaged) {
    std::ofstream(state_->path, std::ios::binary | std::ios::trunc) << text;
    // A new facility per round, since the combinations registered in the round before would still
    // be held in the old one.
    platform::fake::FakeGlobalShortcuts facility;
    restore_global_shortcuts({facility, &shell_}, *state_);
    auto settings = shortcut_settings_snapshot(*state_);
    EXPECT_EQ(settings.bindings, (Bindings{{"quickAdd", kQuick}, {"showPanel", kShow}})) << text;
    EXPECT_EQ(file(), text);
  }
}

TEST_F(ShortcutSettingsTest, StartUpKeepsStoredBindingsAndIgnoresStoredErrors) {
  std::ofstream(state_->path) << R"({"bindings":{"showPanel":"Meta+Alt+P","save":"Ctrl+S"},"errors":{"showPanel":"x"}})";
  start();
  auto settings = shortcut_settings_snapshot(*state_);
  // The stored spelling is kept as typed, while the facility gets the normalized form: Meta+Alt+P
  // is registered as Alt+Super+P. The default for quickAdd is filled in.
  EXPECT_EQ(settings.bindings, (Bindings{{"quickAdd", kQuick}, {"save", "Ctrl+S"}, {"showPanel", "Meta+Alt+P"}}));
  // Errors describe the registration just tried, so the stored "x" does not survive one that
  // worked.
  EXPECT_TRUE(settings.errors.empty());
  EXPECT_EQ(facility_.registered(), (std::vector<std::string>{"Alt+Super+P", "Ctrl+Shift+Enter"}));
}

}  // namespace
}  // namespace velmora::global_shortcuts
