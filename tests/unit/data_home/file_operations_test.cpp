/*
 * Runs the removal and atomic-write helpers on real files in a temporary tree and checks what is
 * left on disk. Retry behaviour is tested through a seam: a scoped object makes chosen attempts
 * fail and records the waits, so the schedule can be compared exactly without sleeping. The other
 * tests check which entries each kind of removal takes or spares, and that a write leaves only its
 * target behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "data_home/file_operations.hpp"
#include "temp_tree.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::data_home {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;
using FileOperations = TempTree;

struct SeamRecord {
  int attempts = 0;
  std::vector<long> waits;
};

// Fails the first `failures` attempts with `error`, then lets them through.
FileOperationSeam failing(SeamRecord& record, int failures, int error) {
  // The count goes up before the comparison, so with 2 failures attempts 1 and 2 return the error
  // and attempt 3 returns 0, which lets the real operation run. Both lambdas hold the record by
  // reference, so it must outlive the seam.
  return {[&record, failures, error](const fs::path&) { return ++record.attempts <= failures ? error : 0; },
          [&record](std::chrono::milliseconds wait) { record.waits.push_back(static_cast<long>(wait.count())); }};
}

TEST_F(FileOperations, RemovalFollowsTheRetrySchedule) {
  struct Case {
    const char* what;
    int failures;
    int error;
    bool removed;
    int attempts;
    std::vector<long> waits;
  };
  // The wait grows by 40 ms per failure. A path that stays busy gets 8 attempts and also 8 waits,
  // because the last failure is followed by its 320 ms wait too, 1440 ms in total.
  const Case cases[] = {
      {"busy twice, then free", 2, EACCES, true, 3, {40, 80}},
      {"busy for good", 100, ETIMEDOUT, false, 8, {40, 80, 120, 160, 200, 240, 280, 320}},
      {"not busy: no retry", 100, ENOSPC, false, 1, {}},
  };
  for (const Case& c : cases) {
    const fs::path folder = root_ / "victim";
    put(folder / "inner" / "file", "x");
    SeamRecord record;
    // Declared after the record and inside the loop, so the seam is gone before the record it
    // writes to, and each row starts with fresh counts.
    ScopedFileOperationSeam seam(failing(record, c.failures, c.error));
    auto result = remove_path_checked(folder);
    EXPECT_EQ(result.has_value(), c.removed) << c.what;
    EXPECT_EQ(fs::exists(folder), !c.removed) << c.what;
    EXPECT_EQ(record.attempts, c.attempts) << c.what;
    EXPECT_EQ(record.waits, c.waits) << c.what;
    if (!c.removed) {
      EXPECT_EQ(result.error(), std::strerror(c.error)) << c.what;
    }
  }
}

TEST_F(FileOperations, RemovingNothingSucceedsWithoutAnAttempt) {
  SeamRecord record;
  ScopedFileOperationSeam seam(failing(record, 100, EIO));
  EXPECT_OK(remove_path_checked(root_ / "never-there"));
  // The seam would fail any attempt with EIO, so zero attempts shows that a missing path is
  // settled before the retry loop.
  EXPECT_EQ(record.attempts, 0);
}

TEST_F(FileOperations, DataEntriesGoAndOtherFilesStay) {
  for (const char* name : {"velmora.db", "velmora.db-wal", ".pemblor-home", "logs/velmora.log", "profiles/a/.owner",
                           "session-locked/velmora.db", "notes.txt", "data-home.txt"}) {
    put(root_ / name, "x");
  }
  remove_data_entries(root_);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root_)) left.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"data-home.txt", "notes.txt"}));
}

TEST_F(FileOperations, CarefulRemovalKeepsDataFilesAndTheFoldersHoldingThem) {
  for (const char* name : {"backups/a/old.PBLBACKUP", "backups/a/notes.txt", "backups/b/c.db", "exports/x.pbldata",
                           "exports/y.pbldata.partial", "logs/velmora.log", "top.txt"}) {
    put(root_ / "home" / name, "x");
  }
  put(root_ / "outside" / "z.pbldata", "theirs");
  put(root_ / "outside" / "plain.txt", "theirs");
  fs::create_symlink(root_ / "outside", root_ / "home" / "backups" / "link");
  EXPECT_OK(remove_path_keeping_data_files(root_ / "home"));
  // A folder survives only if something kept lies under it: "backups/a" stays for its package
  // though notes.txt beside it goes, while "backups/b" and "logs" vanish whole.
  EXPECT_EQ(listing(root_ / "home"), (std::set<std::string>{"backups/", "backups/a/", "backups/a/old.PBLBACKUP=x",
                                                            "exports/", "exports/x.pbldata=x"}));
  EXPECT_EQ(listing(root_ / "outside").size(), 2u);  // the link went, not what it pointed to

  EXPECT_OK(remove_path_keeping_data_files(root_ / "home" / "exports" / "x.pbldata"));
  EXPECT_TRUE(fs::exists(root_ / "home" / "exports" / "x.pbldata"));
  EXPECT_OK(remove_path_keeping_data_files(root_ / "never-there"));
  // Given directly instead of through the link, the same folder does lose plain.txt, so it was the
  // link that spared it above.
  EXPECT_OK(remove_path_keeping_data_files(root_ / "outside"));
  EXPECT_EQ(listing(root_ / "outside"), (std::set<std::string>{"z.pbldata=theirs"}));
}

TEST_F(FileOperations, AtomicWriteCreatesPrivateParentsAndLeavesNoTemporary) {
  const fs::path target = root_ / "a" / "b" / "data-home.txt";
  ASSERT_OK(write_text_atomically(target, "/first/home"));
  // The second text is shorter than the first, so any leftover of the old content would show in
  // the read below.
  ASSERT_OK(write_text_atomically(target, "/2"));
  EXPECT_EQ(read(target), "/2");
  EXPECT_EQ(fs::status(root_ / "a").permissions() & fs::perms::all, fs::perms::owner_all);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(target.parent_path())) {
    ++entries;
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp-"));
  }
  EXPECT_EQ(entries, 1);

  auto no_parent = write_text_atomically("data-home.txt", "x");
  ASSERT_FALSE(no_parent);
  EXPECT_EQ(no_parent.error(), "数据路径无效");
}

}  // namespace
}  // namespace velmora::data_home
