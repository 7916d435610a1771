/*
 * Runs setup_app in a temporary home with a fake shell and keychain, then checks what a start
 * leaves behind: folders, markers, log lines, registered states and the main window. Many tests
 * span several starts: one run leaves files on disk, fresh_process() drops everything in memory,
 * and the next setup() reacts to what it finds. Order therefore matters: markers and damaged files
 * are put in place before the setup under test, and states_ is released before a database is
 * edited. The setup tests that loop over cases wipe the data folder for each one, so no case
 * inherits a marker or a setting.
 */
#include <regex>

#include "account_spaces/activation.hpp"
#include "app/startup_settings.hpp"
#include "app_lifecycle/lifecycle.hpp"
#include "app_lifecycle/startup_force_reveal.hpp"
#include "app_state/app_state.hpp"
#include "app_state/window_policy.hpp"
#include "backup/pending_restore.hpp"
#include "setup_fixture.hpp"
#include "storage/database/open_database.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::app::testing {
namespace {

using nlohmann::json;

// The expected context is compared as a whole, so a missing or added field fails. The version is
// fixed text and has to change together with the one that setup logs.
json session_context(bool planned_upgrade, bool previous_exit_unclean) {
  return json{{"plannedUpgrade", planned_upgrade}, {"previousExitUnclean", previous_exit_unclean}, {"version", "1.0.33"}};
}

// The log tells only whether a backup was used or a database set aside; the names are found in
// startup_health().
json check_context(bool previous_exit_unclean, const char* status, bool recovered, bool quarantined) {
  return json{{"previousExitUnclean", previous_exit_unclean},
              {"quarantinedDatabase", quarantined},
              {"recoveredBackup", recovered},
              {"status", status}};
}

TEST_F(SetupTest, FirstStartOnAnEmptyHome) {
  ASSERT_OK(setup());

  for (const fs::path& folder : {app_data(), data_home()}) {
    // The mask leaves out special bits such as setgid. What remains must be exactly 0700: full
    // access for the owner, none for group and others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  // The marker holds a time with a numeric offset, such as 2020-01-01T00:00:00+08:00; the fraction
  // is optional and a "Z" would not match.
  EXPECT_TRUE(std::regex_match(read(data_home() / "session-active"),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?[+-]\d\d:\d\d)")));
  const auto lines = log_lines();
  // Both lines must be in the file when setup returns, since nothing waits here, and the session
  // start comes before the database check.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "app.session_started");
  EXPECT_EQ(lines[0]["context"], session_context(false, false));
  EXPECT_EQ(lines[1]["event"], "storage.startup_check");
  EXPECT_EQ(lines[1]["context"], check_context(false, "healthy", false, false));
  EXPECT_TRUE(fs::is_regular_file(data_home() / "velmora.db"));
  EXPECT_FALSE(fs::exists(data_home() / "backups"));  // a clean start makes no automatic copy

  auto state = states_->get<app_state::AppState>();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->app_data_folder(), app_data());
  EXPECT_EQ(state->current_data_home(), data_home());
  // Compared as text, so the key order counts too. It is not alphabetical, which is the order a
  // plain nlohmann::json would give.
  EXPECT_EQ(app_state::startup_health_json(state->startup_health()).dump(),
            R"({"previousExitUnclean":false,"databaseStatus":"healthy","recoveredBackup":null,"quarantinedDatabase":null})");
  {
    // Nothing is mounted: the locked-session store sits in the slot without a scope.
    auto slot = state->account_slot().lock();
    // The slot stays locked only to the end of this block.
    ASSERT_TRUE(slot);
    EXPECT_TRUE((*slot)->store.has_value());
    EXPECT_EQ((*slot)->folder, data_home() / "session-locked");
    EXPECT_FALSE((*slot)->scope.has_value());
  }
  EXPECT_TRUE(fs::is_regular_file(data_home() / "session-locked" / "velmora.db"));
  auto services = states_->get<account_spaces::AccountSpaceServices>();
  ASSERT_TRUE(services);
  EXPECT_TRUE(services->keychain);
  EXPECT_EQ(services->session_locked_folder, data_home() / "session-locked");
  EXPECT_FALSE(services->previous_exit_unclean);
  // The first-run settings hold no width: the defaults.
  auto policy = states_->get<app_state::WindowPolicy>();
  ASSERT_TRUE(policy);
  EXPECT_TRUE(policy->enabled.load());
  EXPECT_TRUE(policy->always_on_top.load());
  EXPECT_EQ(policy->expanded_width.load(), 500);
  EXPECT_TRUE(policy->login_required.load());
  EXPECT_FALSE(policy->hidden_to_dock.load());
  ASSERT_TRUE(states_->get<app_lifecycle::StartupForceReveal>());
  EXPECT_FALSE(states_->get<app_lifecycle::StartupForceReveal>()->flag.load());
  ASSERT_TRUE(states_->get<app_lifecycle::Lifecycle>());

  const auto main = shell_->window("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->size.width, 460);
  EXPECT_EQ(main->size.height, 680);
  // Centred on the fake's 1280 by 800 screen: x is (1280 - 460) / 2 = 410 and y is (800 - 680) / 2
  // = 60.
  EXPECT_EQ(main->position.x, (1280 - 460) / 2);
  EXPECT_EQ(main->position.y, (800 - 680) / 2);
  // The fixture creates "main" hidden, so it was setup that showed it.
  EXPECT_TRUE(main->visible);
}

TEST_F(SetupTest, QueuedRecordsReachTheLogThroughTheWriterThread) {
  ASSERT_OK(setup());
  app_lifecycle::log_window_event(handle(), "window.hide_to_tray");
  states_.reset();  // the Lifecycle's sender goes: the writer drains and ends
  // Waits up to about two seconds, since the writer thread may still be draining after the reset.
  for (int i = 0; i < 200 && log_lines("window.hide_to_tray").empty(); ++i) usleep(10000);
  const auto lines = log_lines("window.hide_to_tray");
  ASSERT_EQ(lines.size(), 1u);
  // A record without details carries an empty object, not null.
  EXPECT_EQ(lines[0]["context"], json::object());
}

TEST_F(SetupTest, SessionMarkersDecideHowThePreviousRunEnded) {
  struct Case {
    const char* name;
    // A leftover session-active alone means a crash. With upgrade-pending beside it the stop was
    // planned, so the exit does not count as unclean; upgrade-pending alone gives the same result.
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
    // The fixed old time lets the last check of the loop tell a rewritten marker from the one left
    // here.
    if (c.session_active) touch(data_home() / "session-active", "2020-01-01T00:00:00+08:00");
    if (c.upgrade_pending) touch(data_home() / "upgrade-pending", "2020-01-01T00:00:00+08:00");

    ASSERT_OK(setup()) << c.name;

    const auto lines = log_lines("app.session_started");
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0]["context"], session_context(c.planned_upgrade, c.previous_exit_unclean)) << c.name;
    const auto checks = log_lines("storage.startup_check");
    ASSERT_EQ(checks.size(), 1u) << c.name;
    EXPECT_EQ(checks[0]["context"]["previousExitUnclean"], c.previous_exit_unclean) << c.name;
    EXPECT_EQ(states_->get<app_state::AppState>()->startup_health().previous_exit_unclean, c.previous_exit_unclean);
    // The upgrade marker is good for one start: if it stayed, a later crash would pass for a
    // planned upgrade.
    EXPECT_FALSE(fs::exists(data_home() / "upgrade-pending")) << c.name;
    EXPECT_NE(read(data_home() / "session-active"), "2020-01-01T00:00:00+08:00") << c.name;
  }
}

TEST_F(SetupTest, SecondStartAfterACrashReportsAnUncleanExit) {
  ASSERT_OK(setup());
  // Dropping the registry without exit_app leaves session-active on disk, just as a crash would.
  states_.reset();
  add_todo();  // only a database with user data gets an automatic copy
  fresh_process();  // the first run never removed its marker
  ASSERT_OK(setup());
  for (const char* event : {"app.session_started", "storage.startup_check"}) {
    const auto lines = log_lines(event);
    // Both runs append to the same log, so index 0 is the first start and index 1 the one after
    // the crash.
    ASSERT_EQ(lines.size(), 2u) << event;
    EXPECT_EQ(lines[0]["context"]["previousExitUnclean"], false) << event;
    EXPECT_EQ(lines[1]["context"]["previousExitUnclean"], true) << event;
  }
  // After a crash the database gets its automatic copy.
  ASSERT_TRUE(fs::is_directory(data_home() / "backups"));
  bool automatic_copy = false;
  for (const auto& entry : fs::directory_iterator(data_home() / "backups")) {
    // Only the prefix is compared, and a single match among the entries is enough.
    automatic_copy |= entry.path().filename().string().starts_with("velmora-auto-");
  }
  EXPECT_TRUE(automatic_copy);
  EXPECT_TRUE(states_->get<account_spaces::AccountSpaceServices>()->previous_exit_unclean);
}

TEST_F(SetupTest, ForcedRevealUsesUpTheMarkerUnlessPostInstall) {
  struct Case {
    const char* name;
    // The two values are post-install and autostart, in that order; {false, true} is a start at
    // login.
    launch::LaunchFlags flags;
    bool marker;
    // Either the marker or the post-install flag forces the reveal. When both are there the flag
    // is enough, so the marker is kept for a later start; otherwise it is used up.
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
    // This marker belongs to the app data folder, unlike session-active, which lies in the data
    // home.
    if (c.marker) touch(app_data() / "force-reveal-once");

    ASSERT_OK(setup(c.flags)) << c.name;

    auto reveal = states_->get<app_lifecycle::StartupForceReveal>();
    ASSERT_TRUE(reveal) << c.name;
    EXPECT_EQ(reveal->flag.load(), c.forced) << c.name;
    EXPECT_EQ(fs::exists(app_data() / "force-reveal-once"), c.marker_after) << c.name;
    // The first-run settings do not hide to the tray, so no start is hidden.
    EXPECT_TRUE(shell_->window("main")->visible) << c.name;
  }
}

TEST_F(SetupTest, WithoutAMainWindowSetupStillSucceeds) {
  fresh_process(false);
  ASSERT_OK(setup());
  // Setup must not create the missing window itself.
  EXPECT_TRUE(shell_->window_labels().empty());
  EXPECT_TRUE(states_->get<app_lifecycle::Lifecycle>());
}

TEST_F(SetupTest, FatalStepsStopWithTheirTexts) {
  struct Case {
    const char* name;
    // Runs after the folders are wiped and the process renewed, so each case starts from an empty
    // home with a single obstacle.
    std::function<void(SetupTest&)> arrange;
    // Most cases check just the heading, since the text after it comes from the failing step. The
    // last one is the shell's own error, passed on without a heading.
    const char* prefix;
    // Sizing "main" comes after the session start, so only the last case leaves a marker. In the
    // case before it session-active exists but is a folder, which is_regular_file does not count.
    bool session_marker_written;
  } cases[] = {
      {"no-home",
       [](SetupTest&) {
         // By the XDG standard the data folder falls back to one under HOME, so both variables
         // have to go.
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
    // The first case removes both variables, so each round sets them again.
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

TEST(StartupSettings, StoredValuesAreTakenOnlyInTheirExactForms) {
  struct Case {
    // A value of the wrong type counts as absent: "false" as text leaves autostart on, and 1 or
    // "true" does not hide the window. Settings that are null or an array give all the defaults.
    const char* settings;
    bool autostart, hidden_to_tray, auto_collapse, on_top;
    // Widths below 360 are raised to it, so 200 and -5 both give 360, while 412.5 is kept. The
    // older "width" is used only when "expandedWidth" is absent: {"width":800} gives 800, but with
    // "expandedWidth":null beside it the result is the default 500.
    double width;
  } cases[] = {
      {"null", true, false, true, true, 500},
      {"{}", true, false, true, true, 500},
      {R"({"autoStart":false})", false, false, true, true, 500},
      {R"({"autoStart":"false"})", true, false, true, true, 500},
      {R"({"startHiddenToTray":true})", true, true, true, true, 500},
      {R"({"startHiddenToTray":"true"})", true, false, true, true, 500},
      {R"({"startHiddenToTray":1})", true, false, true, true, 500},
      {R"({"isAutoSideCollapseEnabled":false,"alwaysOnTop":false})", true, false, false, false, 500},
      {R"({"isAutoSideCollapseEnabled":0,"alwaysOnTop":null})", true, false, true, true, 500},
      {R"({"expandedWidth":200})", true, false, true, true, 360},
      {R"({"expandedWidth":412.5})", true, false, true, true, 412.5},
      {R"({"expandedWidth":"x","width":800})", true, false, true, true, 500},
      {R"({"expandedWidth":null,"width":800})", true, false, true, true, 500},
      {R"({"width":800})", true, false, true, true, 800},
      {R"({"width":-5})", true, false, true, true, 360},
      {R"([1,2])", true, false, true, true, 500},
  };
  for (const auto& c : cases) {
    const auto read = read_startup_settings(json::parse(c.settings));
    EXPECT_EQ(read.register_autostart, c.autostart) << c.settings;
    EXPECT_EQ(read.start_hidden_to_tray, c.hidden_to_tray) << c.settings;
    EXPECT_EQ(read.auto_collapse, c.auto_collapse) << c.settings;
    EXPECT_EQ(read.always_on_top, c.on_top) << c.settings;
    // Exact comparison works because these widths, 412.5 included, have exact binary forms.
    EXPECT_EQ(read.expanded_width, c.width) << c.settings;
  }
}

TEST_F(SetupTest, StoredSettingsDecideTheHiddenStartAndTheWindowPolicy) {
  struct Case {
    const char* name;
    const char* settings;
    launch::LaunchFlags flags;
    bool force_marker;
    // A start is hidden only if the setting is the boolean true, the program was started at login
    // and nothing forces a reveal. The second case meets all three; the third has the marker and
    // the fourth the post-install flag, so both are forced and shown.
    bool hidden, forced;
    double width;
    bool on_top;
  } cases[] = {
      {"hide-setting-started-by-user", R"({"startHiddenToTray":true})", {false, false}, false, false, false, 500, true},
      {"hide-setting-at-login", R"({"startHiddenToTray":true,"expandedWidth":200,"alwaysOnTop":false})",
       {false, true}, false, true, false, 360, false},
      {"hide-setting-at-login-with-marker", R"({"startHiddenToTray":true,"width":800})", {false, true}, true, false,
       true, 800, true},
      {"hide-setting-at-login-post-install", R"({"startHiddenToTray":true})", {true, true}, false, false, true, 500, true},
      {"hide-setting-as-text-at-login", R"({"startHiddenToTray":"true"})", {false, true}, false, false, false, 500, true},
      {"no-settings-row-at-login", "", {false, true}, false, false, false, 500, true},
  };
  for (const auto& c : cases) {
    fs::remove_all(root_ / "data");
    // The helper below begins with a setup of its own, so it needs an unused registry and shell.
    fresh_process();
    previous_clean_run_with_settings(c.settings);
    // Placed after the earlier run, whose own setup would have used the marker up.
    if (c.force_marker) touch(app_data() / "force-reveal-once");

    ASSERT_OK(setup(c.flags)) << c.name;

    EXPECT_EQ(shell_->window("main")->visible, !c.hidden) << c.name;
    EXPECT_EQ(states_->get<app_lifecycle::StartupForceReveal>()->flag.load(), c.forced) << c.name;
    // Holds for each case because none combines the marker with the post-install flag, which would
    // keep it.
    EXPECT_FALSE(fs::exists(app_data() / "force-reveal-once")) << c.name;
    auto policy = states_->get<app_state::WindowPolicy>();
    ASSERT_TRUE(policy) << c.name;
    EXPECT_EQ(policy->hidden_to_dock.load(), c.hidden) << c.name;
    EXPECT_EQ(policy->expanded_width.load(), c.width) << c.name;
    EXPECT_EQ(policy->always_on_top.load(), c.on_top) << c.name;
    // The helper deleted the earlier run's log, so this counts the start under test alone.
    EXPECT_EQ(log_lines("startup.registration_failed").size(), 0u) << c.name;
  }
}

TEST_F(SetupTest, TheDevicesCopyOfTheStartupSettingsWinsOverTheHomeDatabase) {
  // The data home's own database says "start shown, 800 wide"; the account last saved "hidden, 420".
  previous_clean_run_with_settings(R"({"startHiddenToTray":false,"width":800})");
  // Each value differs from what the database would give, so every check below shows which source
  // was used.
  touch(app_data() / "startup-settings.json", R"({"startHiddenToTray":true,"expandedWidth":420,"alwaysOnTop":false})");
  // Started as at login, because the hide setting has no effect on a start by the user.
  ASSERT_OK(setup(launch::LaunchFlags{false, true}));
  EXPECT_FALSE(shell_->window("main")->visible);
  auto policy = states_->get<app_state::WindowPolicy>();
  ASSERT_TRUE(policy);
  EXPECT_EQ(policy->expanded_width.load(), 420);
  EXPECT_FALSE(policy->always_on_top.load());

  // An unreadable copy falls back to the database.
  states_.reset();
  // Makes the run before look cleanly ended, so the damaged copy is the only thing that differs.
  fs::remove(data_home() / "session-active");
  fresh_process();
  touch(app_data() / "startup-settings.json", "{not json");
  ASSERT_OK(setup(launch::LaunchFlags{false, true}));
  // The window is shown and 800 wide, both from the database; nothing of the earlier hidden, 420
  // wide start is left.
  EXPECT_TRUE(shell_->window("main")->visible);
  EXPECT_EQ(states_->get<app_state::WindowPolicy>()->expanded_width.load(), 800);
}

TEST_F(SetupTest, DamagedHomeDatabaseIsRestoredFromABackupOrSetAside) {
  for (const bool with_backup : {true, false}) {
    fs::remove_all(root_ / "data");
    fresh_process();
    previous_clean_run_with_settings(R"({"width":800})");
    if (with_backup) {
      fs::create_directories(data_home() / "backups");
      // Copied while the database is still good, with the width of 800 in it; this file name must
      // come back as recovered_backup.
      fs::copy_file(data_home() / "velmora.db", data_home() / "backups" / "velmora-20260101-000000-000.db");
    }
    // This is no database at all, and its known bytes can be looked for again in the folder where
    // it is set aside.
    touch(data_home() / "velmora.db", std::string(8192, 'x'));

    ASSERT_OK(setup()) << with_backup;

    // The registry holds the AppState, so this stays valid until the next fresh_process().
    const auto& health = states_->get<app_state::AppState>()->startup_health();
    ASSERT_TRUE(health.quarantined_database) << with_backup;
    EXPECT_TRUE(fs::path(*health.quarantined_database).filename().string().starts_with("corrupt-"));
    EXPECT_EQ(fs::path(*health.quarantined_database).parent_path(), data_home() / "recovery");
    // The damaged file is moved unchanged into a "corrupt-" folder, so nothing of it is lost.
    EXPECT_EQ(read(fs::path(*health.quarantined_database) / "velmora.db"), std::string(8192, 'x'));
    const auto checks = log_lines("storage.startup_check");
    ASSERT_EQ(checks.size(), 1u);
    if (with_backup) {
      EXPECT_EQ(health.database_status, "restored_backup");
      EXPECT_EQ(health.recovered_backup, "velmora-20260101-000000-000.db");
      EXPECT_EQ(checks[0]["context"], check_context(false, "restored_backup", true, true));
      // The restored copy's settings are the ones start-up uses.
      EXPECT_EQ(states_->get<app_state::WindowPolicy>()->expanded_width.load(), 800);
    } else {
      EXPECT_EQ(health.database_status, "reset_after_corruption");
      EXPECT_FALSE(health.recovered_backup);
      EXPECT_EQ(checks[0]["context"], check_context(false, "reset_after_corruption", false, true));
      // The new database has no settings row, so the width falls back from 800 to the default.
      EXPECT_EQ(states_->get<app_state::WindowPolicy>()->expanded_width.load(), 500);
    }
  }
}

TEST_F(SetupTest, DataLeftInTheAppDataFolderStaysTheDataHome) {
  {
    // A database in the app data folder is what makes setup keep that folder as its data home. The
    // block closes the store again before setup opens the same file.
    auto store = storage::open_database(app_data(), velmora::backup::restore_rollback(*keychain_));
    ASSERT_OK(store);
  }
  ASSERT_OK(setup());
  EXPECT_EQ(states_->get<app_state::AppState>()->current_data_home(), app_data());
  EXPECT_TRUE(fs::is_regular_file(app_data() / "session-active"));
  EXPECT_TRUE(fs::is_regular_file(app_data() / "session-locked" / "velmora.db"));
  EXPECT_EQ(states_->get<app_state::AppState>()->startup_health().database_status, "healthy");
  // The usual data home must not even be created when the other folder is chosen.
  EXPECT_FALSE(fs::exists(data_home()));
}

TEST_F(SetupTest, DatabaseFailuresAfterTheSessionStartAreFatalAndCountAsUnclean) {
  struct Case {
    const char* name;
    std::function<void(SetupTest&)> arrange;
    const char* prefix;
  } cases[] = {
      {"home-database-cannot-be-set-aside",
       [](SetupTest& t) {
         // The damaged database has to move into "recovery", but a plain file holds that name, so
         // the folder cannot be made and setup stops.
         touch(t.data_home() / "velmora.db", std::string(8192, 'x'));
         touch(t.data_home() / "recovery", "not a folder");
       },
       "无法打开数据存储："},
      {"locked-session-store-cannot-open",
       [](SetupTest& t) {
         // The earlier run left a folder here, which must go before a file can take its name.
         fs::remove_all(t.data_home() / "session-locked");
         touch(t.data_home() / "session-locked", "not a folder");
       },
       "无法初始化锁定数据上下文："},
  };
  for (const auto& c : cases) {
    fs::remove_all(root_ / "data");
    fresh_process();
    // The run before ends cleanly, so the unclean exit reported further down can only come from
    // the failed start.
    previous_clean_run_with_settings("");
    c.arrange(*this);

    auto result = setup();
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().starts_with(c.prefix)) << c.name << ": " << result.error();
    // Setup stopped before it registered the AppState, so nothing can use a half-opened store.
    EXPECT_FALSE(states_->get<app_state::AppState>()) << c.name;

    // The marker written before the failure stays: the next start reports an unclean exit.
    fresh_process();
    // Clears the obstacles of both cases; removing a path that is not there does nothing.
    // session-active is left alone, since it is what the last check depends on.
    fs::remove_all(data_home() / "session-locked");
    fs::remove(data_home() / "recovery");
    fs::remove(data_home() / "velmora.db");
    ASSERT_OK(setup()) << c.name;
    EXPECT_TRUE(states_->get<app_state::AppState>()->startup_health().previous_exit_unclean) << c.name;
  }
}

}  // namespace
}  // namespace velmora::app::testing
