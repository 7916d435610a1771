// The docking engine on the fake window shell: one 1280 × 800 screen with a 25-point top bar, the
// main window docked at the right edge, a signed-in policy, a clock the test moves, and the
// diagnostics records the engine wrote.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/monotonic_clock.hpp"
#include "panel/docking/docking_engine.hpp"
#include "panel/docking/docking_poll.hpp"
#include "panel/docking/main_thread_call.hpp"
#include "platform/fake/fake_shell.hpp"
#include "tests/support/fake_clock.hpp"

namespace velmora::panel {

// One call of the engine's record callback. The event name is copied out of its string_view, so
// the record stays valid after the call returns.
struct LoggedRecord {
  std::string event;
  nlohmann::json context;
};

inline const Rect kScreen = rect(0, 0, 1280, 800);
inline const Rect kWorkArea = rect(0, 25, 1280, 775);
// Touches the right screen edge, as 900 + 380 = 1280, and fills the whole height of the work area.
inline const Rect kDockedRight = rect(900, 25, 380, 775);

class EngineTest : public ::testing::Test {
 public:
  // The screen and the main window exist before the engine is built on them. EXPECT_TRUE stands
  // here because gtest's fatal ASSERT macros return from the function, which a constructor does
  // not allow.
  EngineTest() {
    shell.set_monitors({platform::Monitor{std::nullopt, kScreen, kWorkArea, 1, true}});
    platform::WindowOptions options;
    options.label = kMainWindowLabel;
    options.size = kDockedRight.size;
    options.position = kDockedRight.position;
    options.decorations = false;
    options.transparent = true;
    EXPECT_TRUE(shell.create_window(options));
    policy->surface_configured.store(true);
    policy->login_required.store(false);
    engine = std::make_unique<DockingEngine>(
        shell, policy,
        [this](std::string_view event, nlohmann::json context) {
          std::lock_guard lock(log_mutex);
          logged.push_back({std::string(event), std::move(context)});
        },
        clock);
    poll = std::make_unique<DockingPoll>(*engine);
  }

  void set_mode(DockMode mode) { policy->dock_mode.store(static_cast<std::uint8_t>(mode)); }
  void point_at(Point at, unsigned buttons = 0) {
    shell.set_cursor_position(at);
    shell.set_pressed_buttons(buttons);
  }
  // One poll round after the poll period.
  void round(std::chrono::milliseconds period = std::chrono::milliseconds(80)) {
    // The clock moves first, so the round sees a full period gone by. A failing ASSERT_TRUE leaves
    // only this helper, and the test itself runs on.
    clock.advance(period);
    ASSERT_TRUE(poll->round());
  }
  // Runs one docking step through call_on_main, without the poll's counting and without moving the
  // clock. The lambda holds its own copy of the context.
  std::expected<StepOutcome, std::string> step(StepContext context = {}) {
    DockingEngine* e = engine.get();
    return call_on_main(shell, [e, context] { return e->docking_step(context); });
  }
  // Dereferenced without a check, as in main_window(), so the main window must still exist.
  Rect frame() const { return *shell.window_frame(kMainWindowLabel); }
  platform::fake::FakeWindow main_window() const { return *shell.window(kMainWindowLabel); }
  // The events sent to the main window so far, by name.
  std::vector<std::string> events() const {
    std::vector<std::string> names;
    for (const auto& e : shell.events()) names.push_back(e.event);
    return names;
  }
  int count_events(std::string_view name) const {
    int count = 0;
    for (const auto& e : shell.events()) count += e.event == name;
    return count;
  }
  // Hands out a copy made under the lock, so a test can walk it while the engine's callback
  // appends.
  std::vector<LoggedRecord> records() {
    std::lock_guard lock(log_mutex);
    return logged;
  }

  // Members are destroyed in reverse order: the poll goes before the engine it refers to, and the
  // engine before the log, mutex, clock and shell that it or its callback uses.
  platform::fake::FakeShell shell;
  test_support::FakeClock clock;
  std::shared_ptr<app_state::WindowPolicy> policy = std::make_shared<app_state::WindowPolicy>(true, true, 380);
  std::mutex log_mutex;
  std::vector<LoggedRecord> logged;
  std::unique_ptr<DockingEngine> engine;
  std::unique_ptr<DockingPoll> poll;
};

}  // namespace velmora::panel
