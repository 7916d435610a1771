#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "commands/runtime.hpp"
#include "platform/fake/fake_shell.hpp"
#include "secondary_windows/settings_window.hpp"
#include "secondary_windows/window_table.hpp"

namespace velmora::secondary_windows {
namespace {

class SettingsWindowTest : public ::testing::Test {
 protected:
  SettingsWindowTest() {
    platform::WindowOptions main;
    main.label = "main";
    EXPECT_TRUE(shell.create_window(main));
  }
  commands::AppHandle app() { return commands::AppHandle{&shell, nullptr, &runtime}; }
  std::expected<bool, std::string> show(std::optional<std::string> page, std::string attempt) {
    return show_settings_window(app(), policy, attempts, std::move(page), std::move(attempt));
  }
  std::vector<platform::fake::EmittedEvent> sent(std::string_view name) {
    std::vector<platform::fake::EmittedEvent> found;
    for (const auto& e : shell.events()) {
      if (e.event == name) found.push_back(e);
    }
    return found;
  }

  platform::fake::FakeShell shell;
  commands::Runtime runtime{1, 1};
  app_state::WindowPolicy policy{true, false, 400};
  SettingsAttempt attempts;
};

TEST_F(SettingsWindowTest, AnOpeningBuildsTheWindowForItsPageAndAttemptThenBringsItForward) {
  EXPECT_EQ(show("about", "attempt-1"), true);
  const auto window = *shell.window(kSettingsLabel);
  EXPECT_EQ(window.options.page, "index.html?settings=1&page=about&attempt=attempt-1");
  EXPECT_EQ(window.options.parent, "main");
  EXPECT_FALSE(window.visible) << "the page shows itself once loaded";
  EXPECT_TRUE(policy.settings_open.load());

  EXPECT_EQ(show("data", "attempt-2"), false);
  EXPECT_TRUE(shell.window(kSettingsLabel)->visible);
  EXPECT_TRUE(shell.window(kSettingsLabel)->focused);
  EXPECT_EQ(show(std::nullopt, "attempt-3"), false);
  const auto pages = sent(kSettingsPageEvent);
  ASSERT_EQ(pages.size(), 1u) << "only an opening that names a page sends it";
  EXPECT_EQ(pages[0].payload, (nlohmann::json{{"page", "data"}}));
}

TEST_F(SettingsWindowTest, PagesAndAttemptsOutsideTheirSetsAreRefusedAndBuildNothing) {
  const std::string too_long(129, 'a');
  struct Case {
    std::optional<std::string> page;
    std::string attempt;
    const char* text;
  };
  const Case cases[] = {
      {"General", "a", kBadSettingsPageText}, {"privacy", "a", kBadSettingsPageText},
      {"panel", "a b", kBadSettingsAttemptText}, {"panel", "", kBadSettingsAttemptText},
      {"panel", too_long, kBadSettingsAttemptText}, {std::nullopt, "a_b", kBadSettingsAttemptText},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.page, c.attempt).error(), c.text) << c.attempt;
  EXPECT_FALSE(shell.window_exists(kSettingsLabel));
  EXPECT_TRUE(valid_settings_attempt(std::string(128, 'Z')));
}

TEST_F(SettingsWindowTest, AnAttemptCancelledWhileItsWindowIsBuiltLeavesNoWindow) {
  shell.add_window_creation_hook([this](platform::WindowOptions& options) {
    if (options.label == kSettingsLabel) EXPECT_TRUE(cancel_settings_window_open(app(), policy, &attempts, "slow"));
  });
  EXPECT_EQ(show("general", "slow").error(), kSettingsOpenCancelledText);
  EXPECT_FALSE(shell.window_exists(kSettingsLabel));
  EXPECT_FALSE(policy.settings_open.load());
}

TEST_F(SettingsWindowTest, ClosingBesideTheVisiblePanelHoldsItOpenUntilItLosesTheFocus) {
  ASSERT_TRUE(shell.show_window("main"));
  ASSERT_EQ(show("general", "a"), true);
  ASSERT_TRUE(close_settings_window(app(), policy, {}));
  EXPECT_FALSE(shell.window_exists(kSettingsLabel));
  EXPECT_TRUE(policy.settings_panel_hold.load());
  EXPECT_TRUE(shell.window("main")->focused);

  // Focus goes to another application; 80 ms later the hold ends and main hears it once.
  ASSERT_TRUE(shell.simulate_window_event("main", platform::WindowEvent::focus_lost));
  recheck_settings_panel_hold(app(), std::shared_ptr<app_state::WindowPolicy>(&policy, [](auto*) {}));
  runtime.wait_idle();
  EXPECT_FALSE(policy.settings_panel_hold.load());
  const auto holds = sent(kSettingsPanelHoldEvent);
  ASSERT_EQ(holds.size(), 2u);
  EXPECT_EQ(holds[0].payload, true);
  EXPECT_EQ(holds[1].payload, false);
}

TEST_F(SettingsWindowTest, ClosingBesideAFoldedPanelNeitherHoldsNorFocusesIt) {
  ASSERT_TRUE(shell.show_window("main"));
  policy.collapsed = true;
  ASSERT_EQ(show("general", "a"), true);
  ASSERT_TRUE(close_settings_window(app(), policy, {}));
  EXPECT_FALSE(policy.settings_panel_hold.load());
  EXPECT_TRUE(sent(kSettingsPanelHoldEvent).empty());
}

}  // namespace
}  // namespace velmora::secondary_windows
