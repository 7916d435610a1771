// The quit road after a real setup: the request to the page, `exit_app` with its checkpoint and
// clean shutdown, the unsaved-changes question, the system's quit and the final exit.
#include <chrono>
#include <thread>

#include "app_lifecycle/lifecycle.hpp"
#include "app_lifecycle/quit.hpp"
#include "app_state/app_state.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_tray.hpp"
#include "setup_fixture.hpp"

namespace velmora::app::testing {
namespace {

using namespace std::chrono_literals;
using app_lifecycle::Lifecycle;

// Runs the real setup before each test, so lifecycle_ is the same object the quit functions find
// through the handle's registry. Setting its flags in a test therefore has the effect a call from
// the page would have.
class QuitTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on with a null
    // lifecycle_.
    ASSERT_OK(setup());
    lifecycle_ = states_->get<Lifecycle>();
    ASSERT_TRUE(lifecycle_);
  }
  // Setup runs with the plain handle(); the quit calls get this one, with the two fakes added. It
  // is built anew on each call, so after fresh_process() it points at the new shell and registry.
  commands::AppHandle app() {
    auto with_services = handle();
    with_services.dialogs = &dialogs_;
    with_services.tray = &tray_;
    return with_services;
  }
  // Filters by event name alone, whatever the target, so a request sent to a wrong window still
  // counts.
  std::vector<platform::fake::EmittedEvent> quit_requests() const {
    std::vector<platform::fake::EmittedEvent> out;
    for (auto& e : shell_->events()) {
      if (e.event == "request-app-quit") out.push_back(e);
    }
    return out;
  }
  // The queued log is written by its own thread: wait until `count` lines of `event` are there.
  bool logged(const std::string& event, std::size_t count = 1) const {
    // 200 tries 10 ms apart give the writer about two seconds; a line that never comes ends in
    // false instead of a hang.
    for (int i = 0; i < 200; ++i) {
      if (fs::exists(data_home() / "logs" / "velmora.log") && log_lines(event).size() >= count) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // Setup writes this file and a clean shutdown removes it; if it is still there at the next
  // start, the exit counts as unclean.
  bool session_marker() const { return fs::exists(data_home() / "session-active"); }

  // Still the earlier run's object after fresh_process(); the new run's states have to be fetched
  // from states_ again.
  std::shared_ptr<Lifecycle> lifecycle_;
  platform::fake::FakeDialogs dialogs_;
  platform::fake::FakeTray tray_;
};

TEST_F(QuitTest, AQuitRequestReachesMainOnceAndNeverDuringACommittedExit) {
  app_lifecycle::request_app_quit(app());
  app_lifecycle::request_app_quit(app());
  const auto sent = quit_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "main");
  EXPECT_TRUE(sent[0].payload.is_null());
  EXPECT_TRUE(lifecycle_->quit_requested.load());
  EXPECT_NE(lifecycle_->quit_requested_at_ms.load(), 0u);
  EXPECT_TRUE(logged("app.quit_requested"));

  lifecycle_->quit_requested = false;  // the page's cancel_native_quit
  // With quit_requested cleared just before, only this flag can hold back the next two calls, so a
  // count that stays at 1 shows that it blocks both.
  lifecycle_->exit_in_progress = true;
  app_lifecycle::request_app_quit(app());
  app_lifecycle::on_main_close_requested(app());
  EXPECT_EQ(quit_requests().size(), 1u);
  // A blocked request must not leave itself pending either.
  EXPECT_FALSE(lifecycle_->quit_requested.load());
}

TEST_F(QuitTest, ExitAppCheckpointsRemovesTheMarkerAndEndsTheLoopWithZero) {
  // Makes sure there is a marker to remove; otherwise the check after the exit would prove
  // nothing.
  ASSERT_TRUE(session_marker());
  // The refused call comes first and must not commit: a flag left set would turn the call from
  // "main" below into a repeat that does nothing.
  EXPECT_EQ(app_lifecycle::exit_app(app(), "settings").error(), "仅主窗口可退出应用");
  EXPECT_FALSE(lifecycle_->exit_in_progress.load());

  ASSERT_OK(app_lifecycle::exit_app(app(), "main"));
  EXPECT_TRUE(lifecycle_->exit_in_progress.load());
  EXPECT_NE(lifecycle_->exit_started_at_ms.load(), 0u);
  EXPECT_FALSE(session_marker());
  // The status is empty until the loop is told to end, so comparing it with 0 also proves that an
  // exit was asked for.
  EXPECT_EQ(shell_->exit_status(), 0);
  EXPECT_EQ(log_lines("app.clean_shutdown").size(), 1u) << "written at once, not queued";
  EXPECT_TRUE(logged("app.exit_committed"));

  // A second exit_app while the first is committed does nothing at all.
  ASSERT_OK(app_lifecycle::exit_app(app(), "main"));
  // A second record would go through the queue and arrive late, so it gets 50 ms to show up before
  // the count.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(log_lines("app.exit_committed").size(), 1u);
  EXPECT_EQ(log_lines("app.clean_shutdown").size(), 1u);

  // The next start reports a clean exit.
  fresh_process();
  // Only memory was renewed; the files on disk are as the exit left them.
  ASSERT_OK(setup());
  EXPECT_FALSE(states_->get<app_state::AppState>()->startup_health().previous_exit_unclean);
}

TEST_F(QuitTest, ARecordingThatIsNotFinishedKeepsTheProgramRunning) {
  struct Case {
    // An empty phase means the state could not be read, and it is refused just like a running
    // recording. "saved" has to stay the last row: its exit removes the marker and sets the
    // status, which the refused rows check.
    std::optional<std::string> phase;
    bool refused;
  } cases[] = {{"starting", true}, {"recording", true}, {"saving", true}, {std::nullopt, true}, {"saved", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase.value_or("unreadable"));
    lifecycle_->exit_in_progress = false;
    auto phase = [&c] { return c.phase; };
    auto exited = app_lifecycle::exit_app(app(), "main", phase);
    if (c.refused) {
      EXPECT_EQ(exited.error(), "录音仍在保存或状态暂不可用，请稍后再退出");
      EXPECT_FALSE(lifecycle_->exit_in_progress.load());
      EXPECT_TRUE(session_marker());
      EXPECT_FALSE(shell_->exit_status());
    } else {
      EXPECT_TRUE(exited);
      EXPECT_EQ(shell_->exit_status(), 0);
    }
  }
}

TEST_F(QuitTest, AHangingCheckpointDoesNotHoldTheExitBack) {
  auto state = states_->get<app_state::AppState>();
  // The checkpoint needs this lock, so it waits here while exit_app gives up after the 50 ms
  // passed below.
  auto held = state->account_slot().lock();  // a save that never ends
  ASSERT_TRUE(held);
  ASSERT_OK(app_lifecycle::exit_app(app(), "main", app_lifecycle::no_recording, 50ms));
  EXPECT_EQ(shell_->exit_status(), 0);
  EXPECT_TRUE(session_marker()) << "the checkpoint task has not got that far";
  EXPECT_TRUE(logged("app.exit_checkpoint_timeout"));
  // Lets the waiting checkpoint task go on instead of leaving it blocked.
  held.reset();
}

TEST_F(QuitTest, TheUnsavedChangesQuestionAnswersYesOrNo) {
  EXPECT_EQ(app_lifecycle::confirm_unsaved_exit(app(), "note-1").error(), "仅主窗口可管理应用生命周期");
  // The label is checked before a dialog opens, so this refused call is not among the three
  // requests counted below.
  EXPECT_TRUE(dialogs_.requests().empty());

  dialogs_.answer_message(platform::MessageAnswer::yes);
  EXPECT_EQ(app_lifecycle::confirm_unsaved_exit(app(), "main"), true);
  dialogs_.answer_message(platform::MessageAnswer::no);
  EXPECT_EQ(app_lifecycle::confirm_unsaved_exit(app(), "main"), false);
  // A dialog that fails is neither yes nor no: the caller gets a fixed text as the error, and the
  // dialog's own text is not passed on.
  dialogs_.answer_message(std::unexpected(std::string("dialog closed")));
  EXPECT_EQ(app_lifecycle::confirm_unsaved_exit(app(), "main").error(), "无法打开退出确认");

  const auto requests = dialogs_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].parent, "main");
  EXPECT_EQ(requests[0].message.title, "内容尚未保存");
  EXPECT_EQ(requests[0].message.text,
            "最后一次修改尚未确认保存。是否仍要退出Pemblor？\n\n选择“否”继续等待；选择“是”可能丢失尚未保存的修改。");
  EXPECT_EQ(requests[0].message.buttons, platform::MessageButtons::yes_no);
}

TEST_F(QuitTest, TheSystemsQuitAsksThePageAndEndsByItselfWhenThePageNeverExits) {
  app_lifecycle::on_system_quit(app(), 100ms);
  app_lifecycle::on_system_quit(app(), 100ms);  // a second signal shares the wait
  EXPECT_EQ(quit_requests().size(), 1u);
  // The fake shell only records the request, so no page answers and the 100 ms wait has to run
  // out. Polling for up to two seconds leaves room for a slow machine.
  for (int i = 0; i < 200 && !shell_->exit_status(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(shell_->exit_status(), 0);
  EXPECT_TRUE(session_marker()) << "no clean shutdown without the page's exit";
}

TEST_F(QuitTest, TheSystemsQuitLeavesACommittedExitToFinish) {
  app_lifecycle::on_system_quit(app(), 100ms);
  lifecycle_->exit_in_progress = true;  // the page called exit_app
  // Three times the wait: a timer that ignored the flag would have set a status by now.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(shell_->exit_status());
}

TEST_F(QuitTest, TheFinalExitRemovesTheTrayIconAndStopsEverything) {
  // An icon has to exist first, or its absence afterwards would show nothing.
  ASSERT_TRUE(tray_.create({.id = "velmora-tray"}));
  app_lifecycle::on_final_exit(app());
  EXPECT_TRUE(lifecycle_->shutting_down.load());
  EXPECT_FALSE(tray_.exists("velmora-tray"));
  app_lifecycle::on_final_exit(app());  // no icon any more: nothing to do
}

TEST_F(QuitTest, TheHarnessShutdownIsAsCleanAsAnExit) {
  app_lifecycle::shut_down_cleanly(app());
  EXPECT_FALSE(session_marker());
  // Read without waiting, because this line is written directly and does not pass through the
  // queue.
  EXPECT_EQ(log_lines("app.clean_shutdown").size(), 1u);
  EXPECT_TRUE(lifecycle_->shutting_down.load());
}

}  // namespace
}  // namespace velmora::app::testing
