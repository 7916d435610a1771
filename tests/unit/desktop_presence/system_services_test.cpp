/*
 * Checks the small functions between the commands and the desktop: font list, notifications,
 * autostart and the reminder gate. They take an AppHandle in which a test sets just the services
 * it needs and leaves the rest null. The fakes are told what to answer or how to fail, and the
 * test compares the value or the exact message that comes back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_autostart.hpp"
#include "platform/fake/fake_desktop_session.hpp"
#include "platform/fake/fake_notifications.hpp"
#include "platform/fake/fake_shell.hpp"
#include "system_services/system_services.hpp"

namespace velmora::system_services {
namespace {

TEST(SystemFonts, SortedByLowerCaseWithExactRepeatsRemoved) {
  // "noto sans" stands between the two "Noto Sans", so a stable sort by lower case followed by
  // dropping equal neighbours would leave the repeat in. "Ärial" goes last because its first
  // letter lies beyond "z", not next to "a".
  const std::vector<std::string> cases_in{"b", "Noto Sans", "noto sans", "Noto Sans", "Ärial", "arial", "A"};
  const auto sorted = sorted_font_families(cases_in);
  // "noto sans" and "Noto Sans" differ only in case: both stay, side by side; the repeat goes.
  EXPECT_EQ(sorted, (std::vector<std::string>{"A", "arial", "b", "Noto Sans", "noto sans", "Ärial"}));
  EXPECT_TRUE(sorted_font_families({}).empty());
}

TEST(SystemFonts, NeedTheMainWindowAndComeFromTheMainThread) {
  platform::fake::FakeShell shell;
  platform::fake::FakeSystemFonts fonts;
  commands::AppHandle app{.shell = &shell, .fonts = &fonts};
  // The window is looked for before the fonts are listed, so this error appears although a font
  // service is present.
  auto missing = collect_system_fonts(app);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "主窗口不存在");
  ASSERT_TRUE(shell.create_window({.label = "main"}));
  fonts.set_families({"Zed", "alpha", "Zed"});
  auto listed = collect_system_fonts(app);
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(*listed, (std::vector<std::string>{"alpha", "Zed"}));
  // The listing runs through run_on_main, so a failure there becomes the result, with its text
  // unchanged.
  shell.fail("run_on_main", "macOS 窗口操作超时");
  auto late = collect_system_fonts(app);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "macOS 窗口操作超时");
}

TEST(OsNotification, BlankOnesAreRefusedAndTheRestShownAsGiven) {
  auto notifications = platform::fake::make_fake_notifications();
  commands::AppHandle app{.notifications = notifications.service.get()};
  struct Case {
    std::string title, body;
    bool shown;
  };
  // Title and body are judged together: one of them with visible text is enough.
  const Case cases[] = {
      {"  ", "", false},
      {"\t\n", "\xE3\x80\x80", false},  // an ideographic space is white space too
      {"", "x", true},
      {" 提醒 ", "", true},
  };
  for (const auto& c : cases) {
    auto result = show_os_notification(app, c.title, c.body, std::nullopt);
    if (c.shown) {
      EXPECT_TRUE(result) << c.title;
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), "通知内容为空");
    }
  }
  // Two of the four were shown, so the refused ones never got as far as the delivery.
  const auto delivered = notifications.delivery->delivered();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].title, "");
  EXPECT_EQ(delivered[1].title, " 提醒 ");  // untrimmed
  // No value given for silent counts as not silent.
  EXPECT_FALSE(delivered[1].silent);
  ASSERT_TRUE(show_os_notification(app, "t", "b", true));
  EXPECT_TRUE(notifications.delivery->delivered().back().silent);
}

TEST(OsNotification, ANotificationThatWasNotShownIsAnError) {
  auto notifications = platform::fake::make_fake_notifications();
  // The service's own reason follows the fixed beginning of the message after a colon.
  notifications.delivery->set_server_available(false);
  auto result = show_os_notification({.notifications = notifications.service.get()}, "t", "b", false);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "系统通知未能显示：通知服务不可用");
}

TEST(Autostart, ChangesAreReadBackAndReportedWithTheirTexts) {
  platform::fake::FakeAutostart autostart;
  commands::AppHandle app{.autostart = &autostart};
  EXPECT_TRUE(apply_autostart(app, false));  // absent item, disabled: fine
  ASSERT_TRUE(apply_autostart(app, true));
  // Compared with true rather than tested for success, as an expected that holds false would also
  // pass the latter.
  EXPECT_EQ(autostart_is_enabled(app), true);
  // From here the facility fails with the same reason, and the beginning of each message tells
  // whether adding, removing or reading back went wrong.
  autostart.fail_with("磁盘已满");
  EXPECT_EQ(apply_autostart(app, true).error(), "登记开机启动失败：磁盘已满");
  EXPECT_EQ(apply_autostart(app, false).error(), "移除开机启动失败：磁盘已满");
  EXPECT_EQ(autostart_is_enabled(app).error(), "核对开机启动状态失败：磁盘已满");
}

// A facility that says it removed the item but keeps answering registered.
class StickyAutostart final : public platform::Autostart {
 public:
  std::expected<void, std::string> enable() override { return {}; }
  std::expected<void, std::string> disable() override { return {}; }
  std::expected<bool, std::string> is_enabled() const override { return true; }
};

TEST(Autostart, AnUnconfirmedChangeIsAFailure) {
  StickyAutostart sticky;
  // disable() reports success, so only the state read back afterwards can reveal that the item is
  // still there.
  auto result = apply_autostart({.autostart = &sticky}, false);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "系统未确认开机自动启动已关闭，请重试并检查系统启动应用设置");
}

TEST(ReminderDesktop, FollowsTheScreenLockAndCountsUnknownAsUnlocked) {
  platform::fake::FakeSessionMonitor monitor;
  // A handle without a monitor and a monitor that was told nothing both count as ready; it takes a
  // reported lock to hold reminders back.
  EXPECT_TRUE(reminder_desktop_ready({}));
  EXPECT_TRUE(reminder_desktop_ready({.session_monitor = &monitor}));
  monitor.set_unlocked(false);
  EXPECT_FALSE(reminder_desktop_ready({.session_monitor = &monitor}));
}

}  // namespace
}  // namespace velmora::system_services
