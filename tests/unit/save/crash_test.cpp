// Saves interrupted by SIGKILL at random moments: a child saves generation after generation and
// acknowledges each save; after each kill the database must pass the integrity check and hold
// exactly the last acknowledged generation or the one being written, never a mix of two.
//
// VELMORA_CRASH_TRIALS sets the number of kills (100 by default; fewer for a quick run).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "backup/pending_restore.hpp"
#include "storage/database/open_database.hpp"
#include "storage/load/load_app_data.hpp"
#include "storage/save/snapshot_writer.hpp"
#include "tests/unit/database/database_fixture.hpp"
#include "tests/unit/save/crash_generation.hpp"
#include "tests/support/assert_ok.hpp"

extern char** environ;

namespace velmora::storage::save::testing {
namespace {

struct Killed {
  std::string output;  // everything the child wrote before it died
  int status = 0;
};

// Starts the saver at `first` and kills it after `delay`.
Killed run_and_kill(const std::filesystem::path& folder, std::int64_t first, std::chrono::microseconds delay) {
  int fds[2];
  if (::pipe(fds) != 0) return {"pipe failed", -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string folder_text = folder.string(), first_text = std::to_string(first);
  char* argv[] = {const_cast<char*>(VELMORA_CRASH_SAVER), const_cast<char*>(folder_text.c_str()),
                  const_cast<char*>(first_text.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, VELMORA_CRASH_SAVER, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return {"spawn failed", -1};
  }
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  Killed result;
  ::waitpid(pid, &result.status, 0);
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  return result;
}

std::optional<std::int64_t> last_ack(const std::string& output) {
  std::istringstream lines(output);
  std::optional<std::int64_t> last;
  for (std::string word; lines >> word;) {
    std::int64_t g = 0;
    if (word == "ack" && lines >> g) last = g;
  }
  return last;
}

class SaveCrash : public storage::testing::TempFolderTest {};

TEST_F(SaveCrash, AKilledSaveLeavesTheLastAcknowledgedOrTheNextSnapshot) {
  const char* configured = std::getenv("VELMORA_CRASH_TRIALS");
  const int trials = configured ? std::atoi(configured) : 100;
  const auto folder = root_ / "space";
  {
    auto store = open_database(folder, velmora::backup::restore_rollback(keychain_));
    ASSERT_OK(store);
    ASSERT_OK(store_snapshot(*store, generation_snapshot(0)));
  }

  std::mt19937 random(std::random_device{}());
  // The child needs a few milliseconds to start and open the database; past that, every moment of
  // the save loop is a candidate.
  std::uniform_int_distribution<int> delay_us(1000, 40000);
  std::int64_t stored = 0;
  int caught_unacknowledged = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const auto killed = run_and_kill(folder, stored + 1, std::chrono::microseconds(delay_us(random)));
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL)
        << "trial " << trial << ": the saver ended on its own: " << killed.output;
    const std::int64_t acknowledged = last_ack(killed.output).value_or(stored);

    auto store = open_database(folder, velmora::backup::restore_rollback(keychain_));
    ASSERT_OK(store) << "trial " << trial;
    EXPECT_EQ(storage::testing::text_of(store->connection, "PRAGMA integrity_check"), "ok") << "trial " << trial;
    auto loaded = load::load_app_data(*store);
    ASSERT_OK(loaded) << "trial " << trial;
    const auto generation = generation_of(*loaded);
    ASSERT_TRUE(generation) << "trial " << trial;
    ASSERT_TRUE(*generation == acknowledged || *generation == acknowledged + 1)
        << "trial " << trial << ": holds " << *generation << ", last acknowledged " << acknowledged;
    ASSERT_EQ(fingerprint(*loaded), fingerprint(generation_snapshot(*generation)))
        << "trial " << trial << ": generation " << *generation << " is mixed";
    if (*generation != acknowledged) ++caught_unacknowledged;
    stored = *generation;
  }
  EXPECT_GT(stored, 0) << "no kill came after a save";
  RecordProperty("generations", static_cast<int>(stored));
  RecordProperty("unacknowledged_commits", caught_unacknowledged);
}

}  // namespace
}  // namespace velmora::storage::save::testing
