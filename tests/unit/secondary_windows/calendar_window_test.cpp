// The calendar window on the fake shell: one 1920 × 1080 display with a 25-point top bar and the
// main panel docked at its right edge.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "platform/fake/fake_shell.hpp"
#include "secondary_windows/calendar_window.hpp"
#include "secondary_windows/window_table.hpp"
#include "tests/support/temp_dir.hpp"

namespace velmora::secondary_windows {
namespace {

namespace fs = std::filesystem;
using platform::WindowLevel;

// Holds a fake shell with its main window, a temporary folder for the preference files and the
// calendar's state. Tests open the calendar through open(), act on it, and read windows, events
// and files back. state takes its folder from dir, so dir must be declared first.
class CalendarWindowTest : public ::testing::Test {
 protected:
  CalendarWindowTest() {
    shell.set_monitors({platform::Monitor{std::nullopt, {{0, 0}, {1920, 1080}}, {{0, 25}, {1920, 1055}}, 1, true}});
    platform::WindowOptions main;
    main.label = "main";
    main.position = platform::Point{1560, 25};
    main.size = {360, 1055};
    // This is EXPECT and not ASSERT because the fatal form returns from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(shell.create_window(main));
  }

  // An opening on another thread; the page reports ready once the window is there.
  std::expected<void, std::string> open(std::optional<CalendarBounds> bounds, bool activate, bool page_reports = true) {
    // The opening waits for the page to report ready, so it runs on a second thread while this one
    // plays the page. The report is repeated every 5 ms once the window exists, so its exact
    // moment does not matter. Pass page_reports = false when no new page will load: for a calendar
    // already open, or an opening the guard refuses.
    auto opening = std::async(std::launch::async, [&] {
      return open_calendar_window(app(), state, [this] { return guard; }, bounds, activate);
    });
    if (page_reports) {
      while (opening.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        if (shell.window_exists(kCalendarLabel)) state.set_ready();
      }
    }
    return opening.get();
  }
  commands::AppHandle app() { return commands::AppHandle{&shell}; }
  int count(std::string_view event) {
    int n = 0;
    for (const auto& e : shell.events()) n += e.event == event;
    return n;
  }
  std::string file(const char* name) {
    std::ifstream in(dir.path() / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const char* name, const char* text) {
    fs::create_directories(dir.path());
    std::ofstream(dir.path() / name) << text;
  }
  // Returns a copy, so a test must call it again after each action to see the change. The calendar
  // must exist, as the result of the lookup is dereferenced unchecked.
  platform::fake::FakeWindow calendar() { return *shell.window(kCalendarLabel); }

  platform::fake::FakeShell shell;
  test_support::TempDir dir;
  CalendarState state{dir.path(), {}};
  // A default std::expected<void> is a success, so openings are let through until a test stores an
  // error here.
  std::expected<void, std::string> guard;
};

TEST_F(CalendarWindowTest, AFirstOpeningBuildsTheCalendarCentredAtItsDefaultSizeAndShowsItFocused) {
  ASSERT_TRUE(open(std::nullopt, true));
  const auto window = calendar();
  EXPECT_EQ(window.size, (platform::Size{1100, 740}));
  // The work area is 1920 × 1055 and starts at y 25: (1920 − 1100) / 2 is 410, and 25 + 157 is
  // 182.
  EXPECT_EQ(window.position, (platform::Point{410, 182}));
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_EQ(window.level, WindowLevel::normal);
  // One opening sends each event once, however often the page reported ready.
  EXPECT_EQ(count(kCalendarRefreshEvent), 1);
  EXPECT_EQ(count(kCalendarFixedStateEvent), 1);
  EXPECT_EQ(file(kCalendarBottomFile), "false") << "an activated opening resets the retired bottom mode";
}

TEST_F(CalendarWindowTest, TheRememberedFrameWinsOverTheOneGivenAndIsFittedToTheDisplay) {
  // The remembered 3000 × 2000 is larger than the work area, so it shrinks to 1920 × 1055 and
  // moves to that area's corner. The 800 × 600 passed to the opening plays no part.
  ASSERT_TRUE(remember_calendar_bounds(state, {100, 0, 3000, 2000}));
  ASSERT_TRUE(open(CalendarBounds{50, 50, 800, 600}, false));
  EXPECT_EQ(calendar().position, (platform::Point{0, 25}));
  EXPECT_EQ(calendar().size, (platform::Size{1920, 1055}));
  EXPECT_EQ(remember_calendar_bounds(state, {0, 0, 0, 600}).error(), kCalendarBoundsInvalidText);
}

TEST_F(CalendarWindowTest, AnOpeningWithoutActivationLeavesAVisibleCalendarAlone) {
  ASSERT_TRUE(open(std::nullopt, true));
  // The move stands for one by the user; an opening that placed the window again would undo it.
  // Clearing the events drops the refresh of the first opening, so the counts below start at zero.
  ASSERT_TRUE(shell.set_window_position(kCalendarLabel, {20, 30}));
  shell.clear_events();
  ASSERT_TRUE(open(std::nullopt, false, false));
  EXPECT_EQ(calendar().position, (platform::Point{20, 30}));
  EXPECT_EQ(count(kCalendarRefreshEvent), 0);

  ASSERT_TRUE(open(std::nullopt, true, false));
  EXPECT_EQ(count(kCalendarRefreshEvent), 1) << "an activated opening refreshes a visible calendar";
}

TEST_F(CalendarWindowTest, PinningKeepsTheCalendarBelowOnEveryWorkspaceAndOutOfTheTaskbarAndIsRestoredAtTheNextOpening) {
  ASSERT_TRUE(open(std::nullopt, true));
  // The action answers with the pinned state after it has run, not with whether it succeeded;
  // failure comes as the error.
  EXPECT_EQ(calendar_fixed_action(app(), state, "enable"), true);
  auto layer = *shell.layer_state(kCalendarLabel);
  EXPECT_EQ(layer.level, WindowLevel::below);
  EXPECT_TRUE(layer.on_all_workspaces);
  EXPECT_TRUE(layer.skip_pager);
  EXPECT_FALSE(layer.can_hide);
  EXPECT_TRUE(calendar().options.skip_taskbar);
  EXPECT_EQ(file(kCalendarFixedFile), "true");

  // A pinned calendar cannot be hidden, so minimizing is refused with a text and the window stays
  // as it is.
  EXPECT_EQ(calendar_fixed_action(app(), state, "minimize").error(), kPinnedNoMinimizeText);
  EXPECT_FALSE(calendar().minimized);

  // Closed and opened again (a restart reads the same file): pinned again.
  ASSERT_TRUE(shell.destroy_window(kCalendarLabel));
  // Clearing the flag imitates a fresh process: if it is true after the opening, the value came
  // from the file.
  state.pinned = false;
  // Without activation a closed calendar is still built; only one already visible is left alone.
  ASSERT_TRUE(open(std::nullopt, false));
  EXPECT_TRUE(state.pinned.load());
  EXPECT_EQ(shell.layer_state(kCalendarLabel)->level, WindowLevel::below);

  EXPECT_EQ(calendar_fixed_action(app(), state, "disable"), false);
  EXPECT_EQ(shell.layer_state(kCalendarLabel)->level, WindowLevel::normal);
  EXPECT_FALSE(calendar().options.skip_taskbar);
  EXPECT_EQ(file(kCalendarFixedFile), "false");
  // Once unpinned the window does minimize. The false is again the pinned state.
  EXPECT_EQ(calendar_fixed_action(app(), state, "minimize"), false);
  EXPECT_TRUE(calendar().minimized);
}

TEST_F(CalendarWindowTest, ASaveThatFailsLeavesThePinnedStateAsItWas) {
  ASSERT_TRUE(open(std::nullopt, true));
  // A folder in the file's place lets the shell work but makes the save fail. Had the window been
  // pinned anyway, the next start would read no such preference and the pin would be lost.
  fs::create_directories(dir.path() / kCalendarFixedFile / "blocked");
  auto enabled = calendar_fixed_action(app(), state, "enable");
  ASSERT_FALSE(enabled);
  EXPECT_TRUE(enabled.error().starts_with(kCalendarSaveFailedText)) << enabled.error();
  EXPECT_FALSE(state.pinned.load());
  EXPECT_EQ(shell.layer_state(kCalendarLabel)->level, WindowLevel::normal);
}

TEST_F(CalendarWindowTest, AnUnreadablePinnedFileDoesNotBlockTheCalendar) {
  // The opening reads the broken file as not pinned, and enabling then replaces it with a good
  // one.
  put(kCalendarFixedFile, "{not json");
  ASSERT_TRUE(open(std::nullopt, true));
  EXPECT_FALSE(state.pinned.load());
  EXPECT_EQ(calendar_fixed_action(app(), state, "enable"), true);
  EXPECT_EQ(file(kCalendarFixedFile), "true");
}

TEST_F(CalendarWindowTest, ActionWordsAndTheRetiredBottomMode) {
  ASSERT_TRUE(open(std::nullopt, true));
  // This is written after the opening, because an activated opening would set the file back to
  // false.
  put(kCalendarBottomFile, "true");
  struct Case {
    bool bottom;
    const char* action;
    std::expected<bool, std::string> answer;
  };
  // Words are matched exactly, so "Enable" is unknown. For the bottom mode, status answers false
  // although the file says true, enable is refused as retired, and restore still answers false. An
  // unknown word has its own text in each group of actions.
  const Case cases[] = {
      {false, "Enable", std::unexpected(std::string(kUnknownCalendarActionText))},
      {false, "status", false},
      {true, "enable", std::unexpected(std::string(kBottomRetiredText))},
      {true, "status", false},
      {true, "raise", std::unexpected(std::string(kUnknownBottomActionText))},
      {true, "restore", false},
  };
  for (const auto& c : cases) {
    auto answer = c.bottom ? calendar_bottom_action(app(), state, c.action) : calendar_fixed_action(app(), state, c.action);
    EXPECT_EQ(answer, c.answer) << c.action;
  }
  EXPECT_EQ(file(kCalendarBottomFile), "false") << "an old true is never honoured";
}

TEST_F(CalendarWindowTest, TheWriteGuardRefusesBeforeAnythingIsBuilt) {
  // The guard's error reaches the caller unchanged, and no page is played because no window is
  // expected.
  guard = std::unexpected(std::string("ACCOUNT_DATA_LOCKED"));
  EXPECT_EQ(open(std::nullopt, true, false).error(), "ACCOUNT_DATA_LOCKED");
  EXPECT_FALSE(shell.window_exists(kCalendarLabel));
}

}  // namespace
}  // namespace velmora::secondary_windows
