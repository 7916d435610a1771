#include <regex>

#include "app_lifecycle/lifecycle.hpp"
#include "app_lifecycle/startup_force_reveal.hpp"
#include "app_state/app_state.hpp"
#include "setup_fixture.hpp"

namespace velmora::app::testing {
namespace {

using nlohmann::json;

json session_context(bool planned_upgrade, bool previous_exit_unclean) {
  return json{{"plannedUpgrade", planned_upgrade}, {"previousExitUnclean", previous_exit_unclean}, {"version", "1.0.33"}};
}

TEST_F(SetupTest, FirstStartOnAnEmptyHome) {
  ASSERT_TRUE(setup()) << setup().error();

  for (const fs::path& folder : {app_data(), data_home()}) {
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  EXPECT_TRUE(std::regex_match(read(data_home() / "session-active"),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?[+-]\d\d:\d\d)")));
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "app.session_started");
  EXPECT_EQ(lines[0]["context"], session_context(false, false));

  auto state = states_->get<app_state::AppState>();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->app_data_folder(), app_data());
  EXPECT_EQ(state->current_data_home(), data_home());
  ASSERT_TRUE(states_->get<app_lifecycle::StartupForceReveal>());
  EXPECT_FALSE(states_->get<app_lifecycle::StartupForceReveal>()->flag.load());
  ASSERT_TRUE(states_->get<app_lifecycle::Lifecycle>());

  const auto main = shell_->window("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->size.width, 460);
  EXPECT_EQ(main->size.height, 680);
  EXPECT_EQ(main->position.x, (1280 - 460) / 2);
  EXPECT_EQ(main->position.y, (800 - 680) / 2);
  EXPECT_TRUE(main->visible);
}

TEST_F(SetupTest, QueuedRecordsReachTheLogThroughTheWriterThread) {
  ASSERT_TRUE(setup());
  app_lifecycle::log_window_event(handle(), "window.hide_to_tray");
  states_.reset();  // the Lifecycle's sender goes: the writer drains and ends
  for (int i = 0; i < 200 && log_lines().size() < 2; ++i) usleep(10000);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "window.hide_to_tray");
  EXPECT_EQ(lines[1]["context"], json::object());
}

TEST_F(SetupTest, SessionMarkersDecideHowThePreviousRunEnded) {
  struct Case {
    const char* name;
    bool session_active, upgrade_pending;
    bool planned_upgrade, previous_exit_unclean;
  } cases[] = {
      {"crash", true, false, false, true},
      {"update", true, true, true, false},
      {"update-without-session", false, true, true, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(root_ / "data");
    fresh_process();
    if (c.session_active) touch(data_home() / "session-active", "2020-01-01T00:00:00+08:00");
    if (c.upgrade_pending) touch(data_home() / "upgrade-pending", "2020-01-01T00:00:00+08:00");

    ASSERT_TRUE(setup()) << c.name;

    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0]["context"], session_context(c.planned_upgrade, c.previous_exit_unclean)) << c.name;
    EXPECT_FALSE(fs::exists(data_home() / "upgrade-pending")) << c.name;
    EXPECT_NE(read(data_home() / "session-active"), "2020-01-01T00:00:00+08:00") << c.name;
  }
}

TEST_F(SetupTest, SecondStartAfterACrashReportsAnUncleanExit) {
  ASSERT_TRUE(setup());
  fresh_process();  // the first run never removed its marker
  ASSERT_TRUE(setup());
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["context"]["previousExitUnclean"], false);
  EXPECT_EQ(lines[1]["context"]["previousExitUnclean"], true);
}

TEST_F(SetupTest, ForcedRevealUsesUpTheMarkerUnlessPostInstall) {
  struct Case {
    const char* name;
    LaunchFlags flags;
    bool marker;
    bool forced, marker_after;
  } cases[] = {
      {"marker", {false, false}, true, true, false},
      {"marker-autostart", {false, true}, true, true, false},
      {"post-install-keeps-marker", {true, false}, true, true, true},
      {"post-install", {true, true}, false, true, false},
      {"nothing", {false, true}, false, false, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(root_ / "data");
    fresh_process();
    if (c.marker) touch(app_data() / "force-reveal-once");

    ASSERT_TRUE(setup(c.flags)) << c.name;

    auto reveal = states_->get<app_lifecycle::StartupForceReveal>();
    ASSERT_TRUE(reveal) << c.name;
    EXPECT_EQ(reveal->flag.load(), c.forced) << c.name;
    EXPECT_EQ(fs::exists(app_data() / "force-reveal-once"), c.marker_after) << c.name;
    // The hide-to-tray setting is not stored yet, so no start is hidden.
    EXPECT_TRUE(shell_->window("main")->visible) << c.name;
  }
}

TEST_F(SetupTest, WithoutAMainWindowSetupStillSucceeds) {
  fresh_process(false);
  ASSERT_TRUE(setup());
  EXPECT_TRUE(shell_->window_labels().empty());
  EXPECT_TRUE(states_->get<app_lifecycle::Lifecycle>());
}

TEST_F(SetupTest, FatalStepsStopWithTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(SetupTest&)> arrange;
    const char* prefix;
    bool session_marker_written;
  } cases[] = {
      {"no-home",
       [](SetupTest&) {
         unsetenv("HOME");
         unsetenv("XDG_DATA_HOME");
       },
       "无法确定数据目录：", false},
      {"app-data-folder-is-a-file", [](SetupTest& t) { touch(t.app_data(), "x"); }, "无法确定数据保存位置：", false},
      {"data-home-is-a-file", [](SetupTest& t) { touch(t.data_home(), "x"); }, "无法确定数据保存位置：", false},
      {"session-marker-is-a-folder",
       [](SetupTest& t) { fs::create_directories(t.data_home() / "session-active" / "x"); },
       "无法初始化运行状态：", false},
      {"main-cannot-be-sized", [](SetupTest& t) { t.shell_->fail("set_window_size", "窗口不存在：main"); },
       "窗口不存在：main", true},
  };
  for (const auto& c : cases) {
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    fs::remove_all(root_ / "data");
    fresh_process();
    c.arrange(*this);

    auto result = setup();
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().starts_with(c.prefix)) << c.name << ": " << result.error();
    EXPECT_EQ(fs::is_regular_file(data_home() / "session-active"), c.session_marker_written) << c.name;
  }
}

}  // namespace
}  // namespace velmora::app::testing
