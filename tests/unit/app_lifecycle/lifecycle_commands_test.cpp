/*
 * Calls the lifecycle commands as plain functions, with the calling window's label as an argument,
 * and checks what they leave in the shared Lifecycle and its log. A command first refuses callers
 * other than main, then changes lifecycle fields or queues a log record. recover_application
 * differs in that it takes the whole AppHandle and opens a prompt on the fake recovery, so its
 * test has to wait for the prompt to finish. The fake clock makes recorded times exact.
 */
#include "app_lifecycle/lifecycle_commands.hpp"
#include "app_lifecycle/recovery_prompt.hpp"

#include <gtest/gtest.h>

#include "commands/state_registry.hpp"
#include "lifecycle_fixture.hpp"
#include "platform/fake/fake_recovery.hpp"
#include "platform/fake/fake_shell.hpp"

namespace velmora::app_lifecycle::testing {
namespace {

// The refusal shown to the user, compared word for word: only the main window may manage the
// application's lifecycle.
constexpr std::string_view kNotMain = "仅主窗口可管理应用生命周期";

class LifecycleCommandsTest : public ::testing::Test {
 protected:
  LifecycleCommandsTest() : log_(clock_), life_(*log_.lifecycle) {
    // Registers the same object that life_ refers to. recover_application gets only app_, so its
    // effects would otherwise not be visible through life_.
    states_.manage(log_.lifecycle);
    app_ = commands::AppHandle{.shell = &shell_, .states = &states_, .recovery = &recovery_};
  }

  FakeClock clock_;
  LoggedLifecycle log_;
  Lifecycle& life_;
  commands::StateRegistry states_;
  platform::fake::FakeShell shell_;
  platform::fake::FakeRecovery recovery_;
  commands::AppHandle app_;
};

TEST_F(LifecycleCommandsTest, EveryCommandRefusesOtherWindowsAndChangesNothing) {
  // Set to values the commands would clear, so a refused call that still did its work would show
  // below.
  life_.quit_requested = true;
  life_.pending_activation_id = 5;
  // An empty label is refused, and so is "Main": the comparison is case-sensitive.
  for (std::string_view caller : {"settings", "", "Main"}) {
    SCOPED_TRACE(std::string(caller));
    EXPECT_EQ(main_lifecycle_heartbeat(life_, caller, true, true).error(), kNotMain);
    EXPECT_EQ(acknowledge_main_activation(life_, caller, 5, true).error(), kNotMain);
    EXPECT_EQ(cancel_native_quit(life_, caller).error(), kNotMain);
    EXPECT_EQ(main_lifecycle_problem(life_, caller, "error").error(), kNotMain);
    EXPECT_EQ(recover_application(app_, caller, "quit").error(), kNotMain);
  }
  EXPECT_EQ(life_.last_heartbeat_at_ms.load(), 0u);
  EXPECT_FALSE(life_.dirty.load());
  EXPECT_TRUE(life_.quit_requested.load());
  EXPECT_EQ(life_.pending_activation_id.load(), 5u);
  EXPECT_TRUE(log_.records().empty());
  EXPECT_FALSE(life_.prompt_showing.load());
}

TEST_F(LifecycleCommandsTest, HeartbeatRecordsTimeAndBothFlags) {
  clock_.advance(std::chrono::milliseconds(2500));
  ASSERT_TRUE(main_lifecycle_heartbeat(life_, "main", true, false));
  // 2500 ms after the start reads as 2501, so a heartbeat at the very start would not store 0
  // either. That is why 0 in the refusal test proves that none was recorded.
  EXPECT_EQ(life_.last_heartbeat_at_ms.load(), 2501u);
  EXPECT_TRUE(life_.dirty.load());
  EXPECT_FALSE(life_.confirmation_open.load());
  // The flags are swapped from the first call, which shows that dirty and confirmation_open each
  // follow their own argument and are cleared as well as set.
  ASSERT_TRUE(main_lifecycle_heartbeat(life_, "main", false, true));
  EXPECT_FALSE(life_.dirty.load());
  EXPECT_TRUE(life_.confirmation_open.load());
}

TEST_F(LifecycleCommandsTest, OnlyTheCurrentActivationAcknowledgedWhileShownCompletes) {
  struct Case {
    const char* name;
    std::uint64_t id;
    bool shown;
    std::uint64_t pending_after;
  } cases[] = {
      {"outdated id", 6, true, 7},
      {"main minimised or hidden", 7, false, 7},
      {"current id while shown", 7, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    life_.pending_activation_id = 7;
    // An outdated id or a hidden window is not an error: the call succeeds and leaves the
    // activation pending. Only the third case clears 7 to 0, hence the single log record below.
    ASSERT_TRUE(acknowledge_main_activation(life_, "main", c.id, c.shown));
    EXPECT_EQ(life_.pending_activation_id.load(), c.pending_after);
  }
  const auto records = log_.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].event, "window.activation_completed");
  EXPECT_EQ(records[0].context, (nlohmann::json{{"id", 7}}));

  ASSERT_TRUE(shell_.create_window({.label = "main"}));
  ASSERT_TRUE(shell_.show_window("main"));
  EXPECT_TRUE(is_window_shown(app_, "main"));
  // Minimised counts as not shown although the window still exists; the calendar, which was not
  // created, also reads as not shown.
  ASSERT_TRUE(shell_.minimize_window("main"));
  EXPECT_FALSE(is_window_shown(app_, "main"));
  EXPECT_FALSE(is_window_shown(app_, "calendar"));
}

TEST_F(LifecycleCommandsTest, ProblemStagesLogTheirEventsAndUnknownOnesAreRefused) {
  ASSERT_TRUE(main_lifecycle_problem(life_, "main", "startup"));
  ASSERT_TRUE(main_lifecycle_problem(life_, "main", "error"));
  ASSERT_TRUE(main_lifecycle_problem(life_, "main", "promise"));
  // Stage names are case-sensitive, and a refused stage logs nothing, so three events are expected
  // for four calls.
  EXPECT_EQ(main_lifecycle_problem(life_, "main", "Error").error(), "未知诊断阶段");
  std::vector<std::string> events;
  for (const auto& r : log_.records()) {
    events.push_back(r.event);
    EXPECT_EQ(r.context, nlohmann::json::object());
  }
  EXPECT_EQ(events, (std::vector<std::string>{"window.startup_failed", "window.frontend_error",
                                              "window.frontend_promise_failed"}));
}

TEST_F(LifecycleCommandsTest, CancelNativeQuitEndsTheRequest) {
  life_.quit_requested = true;
  ASSERT_TRUE(cancel_native_quit(life_, "main"));
  EXPECT_FALSE(life_.quit_requested.load());
}

TEST_F(LifecycleCommandsTest, RecoverApplicationPicksTheCaseAndRespectsACommittedExit) {
  EXPECT_EQ(recover_application(app_, "main", "restart").error(), "未知恢复操作");
  EXPECT_FALSE(life_.prompt_showing.load());

  life_.exit_in_progress = true;
  ASSERT_TRUE(recover_application(app_, "main", "activation"));
  EXPECT_FALSE(life_.prompt_showing.load()) << "no hang prompt during a committed exit";

  // exit_in_progress is still true here, yet the quit case prompts where the activation case did
  // not. The answer is set before the call because the prompt may ask as soon as it is launched.
  recovery_.answer(platform::QuestionAnswer::no);
  ASSERT_TRUE(recover_application(app_, "main", "quit"));
  ASSERT_TRUE(recovery_.wait_until([this](const platform::fake::FakeRecovery& r) {
    // Waiting for the flag as well as the question means the prompt has dealt with its answer
    // before the test goes on.
    return r.questions().size() == 1 && !life_.prompt_showing.load();
  }));
  EXPECT_EQ(recovery_.questions()[0].message, kQuitStuckText);
}

}  // namespace
}  // namespace velmora::app_lifecycle::testing
