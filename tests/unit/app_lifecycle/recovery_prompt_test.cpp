/*
 * Launches recovery prompts against a fake that records the questions, relaunches and exit
 * statuses instead of acting on them. A prompt claims prompt_showing, asks its question and then
 * either ends the process or clears the flag and lets the program go on. It runs apart from the
 * caller, so the tests set the answer first, launch, and wait on the fake before reading results.
 * Quit and hang prompts differ in their text, in whether yes relaunches, and in whether a
 * committed exit blocks them.
 */
#include "app_lifecycle/recovery_prompt.hpp"

#include <gtest/gtest.h>

#include "lifecycle_fixture.hpp"
#include "platform/fake/fake_recovery.hpp"

namespace velmora::app_lifecycle::testing {
namespace {

using platform::QuestionAnswer;
using platform::fake::FakeRecovery;

// life_ refers to the lifecycle owned by log_, the same one passed to each launch, so the tests
// see the flags the prompt changes.
class RecoveryPromptTest : public ::testing::Test {
 protected:
  RecoveryPromptTest() : log_(clock_), life_(*log_.lifecycle) {}

  // Launches and waits until the prompt has closed again or ended the process.
  void prompt_and_wait(bool quit) {
    launch_recovery_prompt(log_.lifecycle, &recovery_, quit);
    ASSERT_TRUE(recovery_.wait_until([this](const FakeRecovery& r) {
      // Yes and no finish differently: yes leaves an exit status, while the other answers only
      // clear prompt_showing. A failed relaunch also takes the second way out.
      return !r.ended_with().empty() || (!r.questions().empty() && !life_.prompt_showing.load());
    }));
  }

  FakeClock clock_;
  LoggedLifecycle log_;
  Lifecycle& life_;
  FakeRecovery recovery_;
};

TEST_F(RecoveryPromptTest, YesEndsWithStatusOneAndRelaunchesOnlyInTheHangCase) {
  struct Case {
    bool quit;
    std::string_view text;
    int relaunches;
  } cases[] = {{true, kQuitStuckText, 0}, {false, kHangText, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quit ? "quit" : "hang");
    // A new fake for each case starts its question, relaunch and exit records at zero.
    // prompt_showing is reset by hand because a flag left over from a prompt that ended the
    // process would block the next launch.
    FakeRecovery recovery;
    life_.prompt_showing = false;
    // Shows up as "unsaved": true in the logged context below.
    life_.dirty = true;
    recovery.answer(QuestionAnswer::yes);
    launch_recovery_prompt(log_.lifecycle, &recovery, c.quit);
    // The exit status comes last, after any relaunch, so the other records are complete once it is
    // there.
    ASSERT_TRUE(recovery.wait_until([](const FakeRecovery& r) { return !r.ended_with().empty(); }));
    ASSERT_EQ(recovery.questions().size(), 1u);
    EXPECT_EQ(recovery.questions()[0].title, "Pemblor恢复");
    EXPECT_EQ(recovery.questions()[0].message, c.text);
    EXPECT_EQ(recovery.relaunches(), c.relaunches);
    EXPECT_EQ(recovery.ended_with(), std::vector<int>{1});
    const auto records = log_.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].event, "app.recovery_prompt");
    EXPECT_EQ(records[0].context, (nlohmann::json{{"quit", c.quit}, {"unsaved", true}}));
  }
}

TEST_F(RecoveryPromptTest, NoOrAnUnshownPromptKeepsWaitingAndAllowsTheNextPrompt) {
  for (auto answer : {QuestionAnswer::no, QuestionAnswer::unavailable}) {
    // Set again on each pass, because the prompt clears both when the user declines or it cannot
    // be shown. Left set, they would give the watchdog the same reason to prompt again at once.
    life_.pending_activation_id = 4;
    life_.quit_requested = true;
    recovery_.answer(answer);
    prompt_and_wait(true);
    EXPECT_TRUE(recovery_.ended_with().empty());
    EXPECT_EQ(life_.pending_activation_id.load(), 0u);
    EXPECT_FALSE(life_.quit_requested.load());
    EXPECT_FALSE(life_.prompt_showing.load()) << "a later prompt can appear";
  }
}

TEST_F(RecoveryPromptTest, AFailedRelaunchIsLoggedAndTheProgramKeepsRunning) {
  recovery_.answer(QuestionAnswer::yes);
  recovery_.fail_relaunch("no such file");
  prompt_and_wait(false);
  // The process must not end when its replacement did not start, or the user would be left with no
  // running program.
  EXPECT_TRUE(recovery_.ended_with().empty());
  EXPECT_FALSE(life_.prompt_showing.load());
  const auto events = log_.events();
  EXPECT_EQ(events, (std::vector<std::string>{"app.recovery_prompt", "app.recovery_spawn_failed"}));
}

TEST_F(RecoveryPromptTest, GuardsKeepToOnePromptAndNoneWhileShuttingDown) {
  // While one prompt is on screen a second request shows nothing.
  recovery_.hold(true);
  launch_recovery_prompt(log_.lifecycle, &recovery_, true);
  // Makes sure the first question is on screen, where hold keeps it, before the second launch.
  // Without the wait the two launches could not be told apart from two prompts in a row.
  ASSERT_TRUE(recovery_.wait_until([](const FakeRecovery& r) { return r.questions().size() == 1; }));
  launch_recovery_prompt(log_.lifecycle, &recovery_, false);
  recovery_.answer(QuestionAnswer::no);
  recovery_.hold(false);
  ASSERT_TRUE(recovery_.wait_until([this](const FakeRecovery&) { return !life_.prompt_showing.load(); }));
  // The second request was dropped, not queued: nothing more is asked after the first prompt
  // closes.
  EXPECT_EQ(recovery_.questions().size(), 1u);

  struct Case {
    const char* name;
    bool exit_in_progress, shutting_down, quit, shows;
  } cases[] = {
      {"hang case during a committed exit", true, false, false, false},
      {"quit case during a committed exit", true, false, true, true},
      {"shutting down", false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRecovery recovery;
    recovery.answer(QuestionAnswer::no);
    // life_ is shared by the cases, so both flags are written each time, including the false ones.
    life_.exit_in_progress = c.exit_in_progress;
    life_.shutting_down = c.shutting_down;
    launch_recovery_prompt(log_.lifecycle, &recovery, c.quit);
    if (c.shows) {
      ASSERT_TRUE(recovery.wait_until([this](const FakeRecovery& r) {
        // recovery belongs to this loop pass, so the prompt has to be done with it before the pass
        // ends.
        return r.questions().size() == 1 && !life_.prompt_showing.load();
      }));
    } else {
      EXPECT_FALSE(life_.prompt_showing.load());
      EXPECT_TRUE(recovery.questions().empty());
    }
  }
}

TEST_F(RecoveryPromptTest, APromptThatCannotStartDoesNotBlockLaterOnes) {
  // With no recovery to ask, the launch must leave prompt_showing false. If it stayed set, the
  // real prompt two lines down would be refused as a second one.
  launch_recovery_prompt(log_.lifecycle, nullptr, true);
  EXPECT_FALSE(life_.prompt_showing.load());
  recovery_.answer(QuestionAnswer::no);
  prompt_and_wait(true);
  EXPECT_EQ(recovery_.questions().size(), 1u);
}

}  // namespace
}  // namespace velmora::app_lifecycle::testing
