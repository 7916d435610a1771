// Opening the quick-add window on the fake shell: built invisible, shown only once its page is
// ready, one ready signal for overlapping openings, the 8 s wait (shortened here), the guard, and
// the two commands only the quick-add window may call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "commands/state_registry.hpp"
#include "platform/fake/fake_shell.hpp"
#include "secondary_windows/quick_add.hpp"

namespace velmora::secondary_windows {
namespace {

using namespace std::chrono_literals;
using Outcome = std::expected<void, std::string>;

class QuickAddTest : public ::testing::Test {
 protected:
  commands::AppHandle app() { return commands::AppHandle{.shell = &shell_, .states = &states_}; }

  std::future<Outcome> open_in_background(std::chrono::milliseconds wait = 3s) {
    QuickAddOpening opening{[this] { return guard_(); }, wait};
    return std::async(std::launch::async, [this, opening] { return open_quick_add_window(app(), opening); });
  }
  Outcome open_now(std::chrono::milliseconds wait = 3s) { return open_in_background(wait).get(); }

  static bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  bool built() { return shell_.window(kQuickAddLabel).has_value(); }
  bool shown() { return built() && shell_.window(kQuickAddLabel)->visible; }
  int resets() {
    int count = 0;
    for (const auto& e : shell_.events()) count += e.event == kQuickAddResetEvent && !e.target && e.payload.is_null();
    return count;
  }
  // The page loads: the window is built, then the page says it is ready.
  void page_loads() {
    ASSERT_TRUE(eventually([this] { return built(); }));
    ASSERT_TRUE(quick_add_ready(app(), kQuickAddLabel));
  }

  platform::fake::FakeShell shell_;
  commands::StateRegistry states_;
  std::function<Outcome()> guard_ = [] { return Outcome{}; };
};

TEST_F(QuickAddTest, TheWindowIsShownFocusedAndResetOnlyOnceItsPageIsReady) {
  auto opening = open_in_background();
  ASSERT_TRUE(eventually([this] { return built(); }));
  const auto window = *shell_.window(kQuickAddLabel);
  EXPECT_EQ(window.options.page, "index.html?quick-add=1");
  EXPECT_EQ(window.options.title, "快速添加待办");
  EXPECT_FALSE(window.options.decorations);
  EXPECT_TRUE(window.options.transparent && window.options.always_on_top && !window.options.resizable);
  EXPECT_EQ(window.size, (platform::Size{460, 218}));
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(shown());
  EXPECT_EQ(resets(), 0);

  ASSERT_TRUE(quick_add_ready(app(), kQuickAddLabel));
  EXPECT_TRUE(opening.get());
  EXPECT_TRUE(shown());
  EXPECT_TRUE(shell_.window(kQuickAddLabel)->focused);
  EXPECT_EQ(resets(), 1);

  // Opening a shown window again: at once, and the page resets again.
  EXPECT_TRUE(open_now(50ms));
  EXPECT_EQ(resets(), 2);
}

TEST_F(QuickAddTest, OneReadySignalCompletesEveryOverlappingOpening) {
  auto first = open_in_background();
  auto second = open_in_background();
  page_loads();
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  EXPECT_EQ(resets(), 2);
}

TEST_F(QuickAddTest, APageThatNeverGetsReadyIsDestroyedAndTheNextOpeningBuildsAnew) {
  EXPECT_EQ(open_now(60ms), std::unexpected(std::string(kQuickAddPageNotReadyText)));
  EXPECT_FALSE(built());
  EXPECT_EQ(resets(), 0);

  auto again = open_in_background();
  page_loads();
  EXPECT_TRUE(again.get());
  EXPECT_TRUE(shown());
}

TEST_F(QuickAddTest, AfterItClosesTheNextOpeningWaitsForTheNewPage) {
  auto opening = open_in_background();
  page_loads();
  ASSERT_TRUE(opening.get());

  ASSERT_TRUE(hide_quick_add(app(), kQuickAddLabel));
  EXPECT_FALSE(built());
  // The old page's readiness does not carry over to the rebuilt window.
  EXPECT_EQ(open_now(60ms), std::unexpected(std::string(kQuickAddPageNotReadyText)));
}

TEST_F(QuickAddTest, OnlyTheQuickAddWindowMaySayItIsReadyOrCloseItself) {
  // Before any opening the signal has nobody to wake and leaves nothing behind.
  EXPECT_TRUE(quick_add_ready(app(), kQuickAddLabel));
  EXPECT_EQ(states_.get<QuickAddReadiness>(), nullptr);

  auto opening = open_in_background(200ms);
  ASSERT_TRUE(eventually([this] { return built(); }));
  for (const char* other : {"main", "todo-editor", "quick-add-2"}) {
    EXPECT_EQ(quick_add_ready(app(), other), std::unexpected(std::string(kNotQuickAddReadyText))) << other;
    EXPECT_EQ(hide_quick_add(app(), other), std::unexpected(std::string(kNotQuickAddHideText))) << other;
  }
  EXPECT_TRUE(built());
  EXPECT_EQ(opening.get(), std::unexpected(std::string(kQuickAddPageNotReadyText)));
}

TEST_F(QuickAddTest, TheWriteGuardRefusesBeforeAnythingIsBuiltAndAgainBeforeShowing) {
  guard_ = [] { return Outcome(std::unexpected(std::string("ACCOUNT_DATA_LOCKED"))); };
  EXPECT_EQ(open_now(), std::unexpected(std::string("ACCOUNT_DATA_LOCKED")));
  EXPECT_FALSE(built());

  // Refused while the page loaded (the account was signed out meanwhile): nothing is shown.
  std::atomic<int> calls = 0;
  guard_ = [&calls] { return ++calls == 1 ? Outcome{} : Outcome(std::unexpected(std::string("refused later"))); };
  auto opening = open_in_background();
  page_loads();
  EXPECT_EQ(opening.get(), std::unexpected(std::string("refused later")));
  EXPECT_FALSE(shown());
}

TEST_F(QuickAddTest, AWindowGoneWhileWaitingOrAFailedShowIsReported) {
  std::atomic<int> calls = 0;
  guard_ = [this, &calls] {
    if (++calls == 2) (void)shell_.destroy_window(kQuickAddLabel);
    return Outcome{};
  };
  auto opening = open_in_background();
  page_loads();
  EXPECT_EQ(opening.get(), std::unexpected(std::string(kQuickAddWindowGoneText)));

  // A show that fails leaves the ready window built; the next opening shows it without waiting.
  guard_ = [] { return Outcome{}; };
  shell_.fail("show_window", "无法显示");
  auto failing = open_in_background();
  page_loads();
  EXPECT_EQ(failing.get(), std::unexpected(std::string("无法显示")));
  EXPECT_TRUE(built());
  EXPECT_FALSE(shown());
  shell_.clear_failure("show_window");
  EXPECT_TRUE(open_now(50ms));
  EXPECT_TRUE(shown());
}

}  // namespace
}  // namespace velmora::secondary_windows
