/*
 * Covers the argument that names a parent process to wait for, and the wait itself.
 * parse_recovery_parent sorts the arguments into absent, invalid or a process id,
 * recovery_parent_ended tells whether such a process is over, and wait_for_recovery_parent returns
 * true once it is, or false at the time limit. The wait tests use real processes, so they check
 * elapsed times with generous margins.
 */
#include "launch/recovery_parent.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace velmora::launch {
namespace {

using Kind = RecoveryParent::Kind;
// The parser is given this id as its own, so the rows that name the own process do not depend on
// the real id.
constexpr pid_t kSelf = 4242;

TEST(RecoveryParent, ArgumentTable) {
  struct Case {
    std::vector<std::string> args;
    Kind kind;
    std::uint32_t pid;
  };
  // An id is decimal digits with at most one leading plus; leading zeros are fine, so 000123 gives
  // 123. The value has to fit 32 bits: 4294967295 is accepted and 4294967296 is not. Zero and the
  // own id are invalid in every spelling.
  const std::vector<Case> cases = {
      {{"velmora"}, Kind::absent, 0},
      {{"velmora", "--velmora-recovery-parent"}, Kind::invalid, 0},  // last argument
      {{"velmora", "--velmora-recovery-parent", "0"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "+0"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "abc"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "-5"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "+"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", ""}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", " 12"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "12 "}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "++12"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "0x10"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "4294967296"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "99999999999999999999999"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "4242"}, Kind::invalid, 0},  // our own id
      {{"velmora", "--velmora-recovery-parent", "+4242"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent", "4294967295"}, Kind::wait, 4294967295u},
      {{"velmora", "--velmora-recovery-parent", "+123"}, Kind::wait, 123},
      {{"velmora", "--velmora-recovery-parent", "000123"}, Kind::wait, 123},
      {{"velmora", "x", "--velmora-recovery-parent", "77", "y"}, Kind::wait, 77},
      // Only the first flag and its value count.
      {{"velmora", "--velmora-recovery-parent", "77", "--velmora-recovery-parent", "abc"}, Kind::wait, 77},
      {{"velmora", "--velmora-recovery-parent", "abc", "--velmora-recovery-parent", "77"}, Kind::invalid, 0},
      // The flag's own value may be the flag text: it is a value, and not a number.
      {{"velmora", "--velmora-recovery-parent", "--velmora-recovery-parent", "77"}, Kind::invalid, 0},
      {{"velmora", "--velmora-recovery-parent=77"}, Kind::absent, 0},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The brackets make empty arguments and stray spaces visible in a failure message.
    for (const auto& a : c.args) shown += "[" + a + "]";
    auto parsed = parse_recovery_parent(c.args, kSelf);
    EXPECT_EQ(parsed.kind, c.kind) << shown;
    // The id has a meaning only when there is something to wait for.
    if (c.kind == Kind::wait) {
      EXPECT_EQ(parsed.pid, c.pid) << shown;
    }
  }
}

TEST(RecoveryParent, IdsBeyondAProcessIdHaveEnded) {
  // Passed to kill() unchecked these would address process groups or every process.
  EXPECT_TRUE(recovery_parent_ended(4294967295u));
  // One above the largest 32-bit process id; converted to a signed id it would turn negative.
  EXPECT_TRUE(recovery_parent_ended(2147483648u));
}

TEST(RecoveryParent, LiveProcessKeepsWaitingUntilTheDeadline) {
  const auto start = std::chrono::steady_clock::now();
  // The test process itself is certain to stay alive, so only the 200 ms limit can end this wait.
  EXPECT_FALSE(wait_for_recovery_parent(static_cast<std::uint32_t>(::getpid()), std::chrono::milliseconds(200),
                                        std::chrono::milliseconds(50)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(RecoveryParent, EndedAndZombieProcessesEndTheWait) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit leaves without running exit handlers or flushing the output buffers copied from the
  // parent, so the child cannot repeat test output.
  if (child == 0) ::_exit(0);
  // Not reaped yet: a zombie, which the null signal still reaches.
  const auto start = std::chrono::steady_clock::now();
  // The child must not be reaped before this call, or the zombie case would go untested. The
  // result has to come well before the 2 second limit.
  EXPECT_TRUE(wait_for_recovery_parent(static_cast<std::uint32_t>(child), std::chrono::milliseconds(2000),
                                       std::chrono::milliseconds(50)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  int status = 0;
  ::waitpid(child, &status, 0);
  // Now waitpid has reaped the child and its id no longer names a process, which is the second way
  // to have ended.
  EXPECT_TRUE(recovery_parent_ended(static_cast<std::uint32_t>(child)));
}

TEST(RecoveryParent, ParentEndingDuringTheWaitIsNoticed) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::usleep(300 * 1000);
    ::_exit(0);
  }
  // The clock starts after the fork, when the child may already be sleeping. That is why the lower
  // bound below is 250 ms and not the full 300.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(wait_for_recovery_parent(static_cast<std::uint32_t>(child), std::chrono::milliseconds(5000),
                                       std::chrono::milliseconds(50)));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  // Far below the 5 second limit, so the wait must have ended because the child did.
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace velmora::launch
