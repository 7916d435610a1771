/*
 * Tests the tray icon, its attention marker, the dock icon preference and the application menu on
 * fake desktop services. The tray functions take an AppHandle and find their lasting state in the
 * registry, where SetUp puts the lifecycle, attention, repair and dock objects before any call.
 * build_tray creates the icon or re-asserts it, and menu and click events then go through
 * on_menu_event and on_tray_icon_event. Results are read from the fake icon, the windows, the
 * emitted events and the dock file. Times held in the lifecycle and repair objects decide whether
 * build_tray acts, so tests set them directly instead of waiting.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_lifecycle/lifecycle.hpp"
#include "panel/docking/docking_engine.hpp"
#include "panel/surface/surface_context.hpp"
#include "commands/state_registry.hpp"
#include "platform/fake/fake_menus.hpp"
#include "platform/fake/fake_shell.hpp"
#include "platform/fake/fake_tray.hpp"
#include "tray_menus/app_menus.hpp"
#include "tray_menus/dock_preferences.hpp"
#include "tray_menus/tray.hpp"

namespace velmora::tray_menus {
namespace {

namespace fs = std::filesystem;

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("velmora-tray-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    auto channel = diagnostics::make_log_channel();
    // Kept for the whole test so that the sender inside the lifecycle still has a receiving end.
    receiver_ = std::make_unique<diagnostics::LogReceiver>(std::move(channel.receiver));
    lifecycle_ = states_.manage(std::make_shared<app_lifecycle::Lifecycle>(std::move(channel.sender)));
    states_.manage(std::make_shared<TrayAttention>());
    states_.manage(std::make_shared<TrayRepairs>());
    // The preference object is given the file's path; the stored value takes effect when
    // build_tray creates the tray.
    dock_ = states_.manage(std::make_shared<DockPreferences>(dock_file()));
    // Clicks are sent to the window labelled "main" and bring it back, so it has to exist.
    ASSERT_TRUE(shell_.create_window({.label = "main"}));
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Made anew for each call, but it points at the same members, so state carries over from call to
  // call.
  commands::AppHandle app() { return {.shell = &shell_, .states = &states_, .menus = &menus_, .tray = &tray_}; }
  fs::path dock_file() const { return folder_ / "macos-dock.json"; }
  std::string dock_text() const {
    std::ifstream in(dock_file(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The labels of the tray menu from top to bottom. Call it only when the tray exists, since the
  // icon's menu is read directly.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    const auto icon = tray_.icon(kTrayId);
    for (const auto& item : icon->options.menu->items) out.push_back(item.text);
    return out;
  }
  // Keeps the order in which the events were emitted, so the first entry belongs to the first
  // action.
  std::vector<platform::fake::EmittedEvent> events_named(std::string_view name) const {
    std::vector<platform::fake::EmittedEvent> out;
    for (const auto& e : shell_.events()) {
      if (e.event == name) out.push_back(e);
    }
    return out;
  }

  fs::path folder_;
  platform::fake::FakeShell shell_;
  // Holds the address of shell_, which is declared before it and therefore outlives it.
  platform::fake::FakeMenus menus_{&shell_};
  platform::fake::FakeTray tray_;
  commands::StateRegistry states_;
  std::unique_ptr<diagnostics::LogReceiver> receiver_;
  std::shared_ptr<app_lifecycle::Lifecycle> lifecycle_;
  std::shared_ptr<DockPreferences> dock_;
};

TEST_F(TrayTest, TheTrayHasSixItemsInOrderAndTheTooltip) {
  ASSERT_TRUE(build_tray(app(), true));
  auto icon = tray_.icon(kTrayId);
  ASSERT_TRUE(icon);
  std::vector<std::string> ids;
  for (const auto& item : icon->options.menu->items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"quick-add", "show", "mac-calendar-interact", "mac-dock-toggle",
                                           "settings", "quit"}));
  EXPECT_EQ(texts(), (std::vector<std::string>{"快速添加待办", "显示面板", "显示日历", "隐藏程序坞图标", "设置", "退出"}));
  EXPECT_EQ(icon->options.tooltip, "Pemblor");
  // A left click does not open the menu; it arrives as an icon event. On desktops with a secondary
  // activation, that one picks the "show" item.
  EXPECT_FALSE(icon->options.show_menu_on_left_click);
  EXPECT_EQ(icon->options.secondary_activate_item, "show");
  // The number of later re-assertions still allowed; creating the icon uses none of them.
  EXPECT_EQ(states_.get<TrayRepairs>()->left.load(), 4u);
}

TEST_F(TrayTest, AttentionIsSetOnceAndTheNormalLookComesBackEveryTime) {
  ASSERT_TRUE(build_tray(app(), true));
  // The result is the state before the call: false here as nothing was marked yet, then true for
  // the next two calls.
  EXPECT_FALSE(apply_tray_attention(app(), true));
  EXPECT_EQ(tray_.icon(kTrayId)->options.title, "•");
  EXPECT_EQ(tray_.icon(kTrayId)->options.tooltip, "Pemblor：有待处理消息");
  tray_.set_title(kTrayId, "changed");  // the second call must not touch the icon
  EXPECT_TRUE(apply_tray_attention(app(), true));
  EXPECT_EQ(tray_.icon(kTrayId)->options.title, "changed");
  // Switching off is applied on every call, even when already off, which repairs a title or
  // tooltip that was changed elsewhere. Switching on is skipped when already on.
  EXPECT_TRUE(apply_tray_attention(app(), false));
  EXPECT_EQ(tray_.icon(kTrayId)->options.title, std::nullopt);
  EXPECT_EQ(tray_.icon(kTrayId)->options.tooltip, "Pemblor");
  tray_.set_tooltip(kTrayId, "x");
  EXPECT_FALSE(apply_tray_attention(app(), false));
  EXPECT_EQ(tray_.icon(kTrayId)->options.tooltip, "Pemblor");
}

TEST_F(TrayTest, ALeftClickAndTheShowItemReportTheMarkerAndActivateMain) {
  // The page shows the login form.
  auto policy = states_.manage(std::make_shared<app_state::WindowPolicy>(true, true, 500));
  policy->surface_configured = true;
  policy->surface_shown = true;
  states_.manage(std::make_shared<panel::DockingEngine>(shell_, policy, nullptr));
  auto surface = states_.manage(std::make_shared<panel::surface::MainSurface>());
  ASSERT_TRUE(build_tray(app(), true));
  // Hidden first, so that finding it visible at the end proves the activation.
  ASSERT_TRUE(shell_.hide_window("main"));
  apply_tray_attention(app(), true);
  // A right click neither emits the event nor counts as an activation; the counter at the end
  // stays at 2.
  on_tray_icon_event(app(), {std::string(kTrayId), platform::MouseButton::Right, true});
  EXPECT_TRUE(events_named("tray-icon-clicked").empty());
  on_tray_icon_event(app(), {std::string(kTrayId), platform::MouseButton::Left, true});
  on_menu_event(app(), {"show", std::nullopt});
  // Each activation restores the window from a thread of its own, then tells the page.
  // Then the window's fade in ends.
  for (int waited = 0; (events_named("request-surface-activation").size() < 2 || surface->fade.use_count() > 1) &&
                       waited < 3000;
       waited += 5) {
    // At most 600 rounds of 5 ms, so 3 s. A use count above one on fade means a running fade still
    // shares it. If the time runs out, the loop simply ends and the checks below decide.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto clicked = events_named("tray-icon-clicked");
  ASSERT_EQ(clicked.size(), 2u);
  // Each event tells whether the marker was on at that moment: the left click finds it on and
  // clears it, so the menu item reports false.
  EXPECT_EQ(clicked[0].payload, true);
  EXPECT_EQ(clicked[1].payload, false);
  EXPECT_EQ(clicked[0].target, "main");
  EXPECT_TRUE(shell_.window("main")->visible);
  EXPECT_EQ(lifecycle_->activation_counter.load(), 2u);
}

TEST_F(TrayTest, MenuItemsReachTheirActions) {
  ASSERT_TRUE(build_tray(app(), true));
  apply_tray_attention(app(), true);
  on_menu_event(app(), {"settings", std::nullopt});
  on_menu_event(app(), {"quit", std::nullopt});
  // An id that belongs to no item is ignored; the counts below stay at one.
  on_menu_event(app(), {"unknown", std::nullopt});
  // Both items only tell the page: quitting is a request there, and nothing is shut down by the
  // menu event itself.
  EXPECT_EQ(events_named("tray-open-settings").size(), 1u);
  EXPECT_EQ(events_named("request-app-quit").size(), 1u);
  EXPECT_FALSE(states_.get<TrayAttention>()->active.load());
}

TEST_F(TrayTest, TheDockToggleFlipsTheTaskbarPresenceAndItsFile) {
  ASSERT_TRUE(build_tray(app(), true));
  on_menu_event(app(), {"mac-dock-toggle", std::nullopt});
  // An empty job on the main thread, used to let the toggle's window and menu changes finish
  // before they are read.
  ASSERT_TRUE(shell_.run_on_main([] {}));
  // The file stores whether the icon is hidden, so "true" goes with windows kept off the taskbar
  // and a label that offers to show it again.
  EXPECT_EQ(dock_text(), "true");
  EXPECT_TRUE(shell_.window("main")->options.skip_taskbar);
  EXPECT_EQ(texts()[3], "显示程序坞图标");
  on_menu_event(app(), {"mac-dock-toggle", std::nullopt});
  ASSERT_TRUE(shell_.run_on_main([] {}));
  EXPECT_EQ(dock_text(), "false");
  EXPECT_FALSE(shell_.window("main")->options.skip_taskbar);
  EXPECT_EQ(texts()[3], "隐藏程序坞图标");
}

TEST_F(TrayTest, WindowsCreatedWhileTheDockIconIsHiddenStayOffTheTaskbar) {
  // Has to come before the windows it should affect are created: it covers new windows, while
  // set_dock_icon_visible updates those already there.
  keep_new_windows_off_taskbar_while_hidden(app());
  ASSERT_TRUE(build_tray(app(), true));
  ASSERT_TRUE(set_dock_icon_visible(app(), false));
  ASSERT_TRUE(shell_.create_window({.label = "calendar"}));
  EXPECT_TRUE(shell_.window("calendar")->options.skip_taskbar);
  ASSERT_TRUE(set_dock_icon_visible(app(), true));
  ASSERT_TRUE(shell_.run_on_main([] {}));
  // The window made while the icon was hidden is brought back as well, not just those created
  // later.
  EXPECT_FALSE(shell_.window("calendar")->options.skip_taskbar);
  ASSERT_TRUE(shell_.create_window({.label = "quick-add"}));
  EXPECT_FALSE(shell_.window("quick-add")->options.skip_taskbar);
}

TEST_F(TrayTest, HidingWithoutATrayIsRefusedAndChangesNothing) {
  // With no tray yet, hiding the dock icon would leave the program without either icon. The check
  // comes before anything is stored, so no file appears.
  auto hidden = set_dock_icon_visible(app(), false);
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error(), "菜单栏图标尚未就绪，请稍后重试");
  EXPECT_FALSE(fs::exists(dock_file()));
  commands::StateRegistry bare;
  // This registry holds no dock preferences, and that is an error even for showing the icon.
  auto unmanaged = set_dock_icon_visible({.shell = &shell_, .states = &bare, .tray = &tray_}, true);
  ASSERT_FALSE(unmanaged);
  EXPECT_EQ(unmanaged.error(), "程序坞设置尚未初始化");
}

TEST_F(TrayTest, OnlyAStoredTrueHidesTheDockIconWhenTheTrayIsBuilt) {
  // White space around the word is accepted, but the value must be exactly true: "1", "{}", other
  // words and an empty file leave the icon visible.
  const std::pair<const char*, bool> cases[] = {
      {"true", true}, {" true\n", true}, {"false", false}, {"yes", false}, {"{}", false}, {"1", false}, {"", false}};
  for (const auto& [text, hidden] : cases) {
    std::ofstream(dock_file(), std::ios::binary | std::ios::trunc) << text;
    // Both the flag and the tray are reset, because the file is read when build_tray creates the
    // icon; with the old icon in place it would only be re-asserted.
    dock_->hidden.store(false);
    (void)tray_.remove(kTrayId);
    ASSERT_TRUE(build_tray(app(), true));
    EXPECT_EQ(dock_->hidden.load(), hidden) << text;
    EXPECT_EQ(texts()[3], dock_toggle_label(hidden)) << text;
  }
}

TEST_F(TrayTest, ReassertionsAreCountedOnlyWhenDue) {
  ASSERT_TRUE(build_tray(app(), true));
  auto repairs = states_.get<TrayRepairs>();
  // Unforced, on an existing tray and before the due time: it succeeds without doing or counting
  // anything.
  ASSERT_TRUE(build_tray(app(), false));  // not due for 5 s
  EXPECT_EQ(repairs->left.load(), 4u);
  // 1 ms is long past, so the next call is due and the count drops from 4 to 3.
  repairs->due_at_ms.store(1);
  ASSERT_TRUE(build_tray(app(), false));
  EXPECT_EQ(repairs->left.load(), 3u);
  tray_.fail("set_visible", "lost");
  repairs->due_at_ms.store(1);
  // When the existing icon cannot be shown again, the call returns one fixed text; the facility's
  // "lost" is not part of it.
  auto failed = build_tray(app(), true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "无法恢复托盘图标");
}

TEST_F(TrayTest, TheHoldOffKeepsTheTrayAwayUntilItPasses) {
  // 60 s ahead, far longer than the test runs. Holding off is no error, so the calls still return
  // success.
  lifecycle_->tray_hold_off_until_ms.store(lifecycle_->now_ms() + 60'000);
  ASSERT_TRUE(build_tray(app(), true));
  EXPECT_FALSE(tray_.exists(kTrayId));  // a missing tray is not rebuilt

  lifecycle_->tray_hold_off_until_ms.store(0);
  ASSERT_TRUE(build_tray(app(), true));
  // Hidden by hand, so a re-assertion that slips through the hold-off would show as a visible
  // icon.
  ASSERT_TRUE(tray_.set_visible(kTrayId, false));
  auto repairs = states_.get<TrayRepairs>();
  repairs->due_at_ms.store(1);
  lifecycle_->tray_hold_off_until_ms.store(lifecycle_->now_ms() + 60'000);
  ASSERT_TRUE(build_tray(app(), true));   // a forced re-show
  ASSERT_TRUE(build_tray(app(), false));  // a due re-assertion
  EXPECT_FALSE(tray_.icon(kTrayId)->visible);
  // Calls made during the hold-off use up nothing, so all four re-assertions are left for
  // afterwards.
  EXPECT_EQ(repairs->left.load(), 4u);

  lifecycle_->tray_hold_off_until_ms.store(1);  // already past
  // The due time set above has not moved either, so this first call after the hold-off shows the
  // icon and takes the count from 4 to 3.
  ASSERT_TRUE(build_tray(app(), false));
  EXPECT_TRUE(tray_.icon(kTrayId)->visible);
  EXPECT_EQ(repairs->left.load(), 3u);
}

TEST_F(TrayTest, NothingChangesOnceShuttingDown) {
  lifecycle_->shutting_down.store(true);
  // Success without a tray: shutting down is no failure, but even a forced call creates nothing.
  ASSERT_TRUE(build_tray(app(), true));
  EXPECT_FALSE(tray_.exists(kTrayId));
  EXPECT_FALSE(apply_tray_attention(app(), true));
  // The wish for a marker is not remembered either.
  EXPECT_FALSE(states_.get<TrayAttention>()->active.load());
}

TEST(ApplicationMenu, ReplacesHideAndMinimizeKeepingTheRest) {
  platform::Menu base;
  platform::MenuItem app_menu{.kind = platform::MenuItemKind::Submenu, .text = "App"};
  // The ids a0 to a5 carry no meaning, so the fifth entry is recognised by its place alone: a4
  // gives way to mac-collapse, a5 stays and the count is still six.
  for (int i = 0; i < 6; ++i) app_menu.items.push_back({.id = "a" + std::to_string(i)});
  platform::MenuItem window{.kind = platform::MenuItemKind::Submenu, .text = "Window"};
  window.items = {{.id = "minimize"}, {.id = "zoom"}};
  base.items = {app_menu, window};
  auto menu = application_menu(base);
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0].items.size(), 6u);
  EXPECT_EQ(menu.items[0].items[4].id, "mac-collapse");
  EXPECT_EQ(menu.items[0].items[4].text, "收起Pemblor");
  EXPECT_EQ(menu.items[0].items[4].accelerator->key, "h");
  EXPECT_TRUE(menu.items[0].items[4].accelerator->control);
  EXPECT_EQ(menu.items[0].items[5].id, "a5");
  EXPECT_EQ(menu.items[1].items[0].id, "mac-minimize");
  EXPECT_EQ(menu.items[1].items[0].text, "最小化");
  EXPECT_EQ(menu.items[1].items[1].id, "zoom");
  // With no base menu both submenus are made from scratch, each starting with its own item.
  auto from_nothing = application_menu({});
  EXPECT_EQ(from_nothing.items[0].items[0].id, "mac-collapse");
  EXPECT_EQ(from_nothing.items[1].items[0].id, "mac-minimize");
}

}  // namespace
}  // namespace velmora::tray_menus
