/*
 * Moves a small data home between folders of a temporary tree and checks the result on disk, both
 * when the move succeeds and when it is stopped at different points. A move merges database logs,
 * copies the source to a staging folder beside the target, copies from there into the target,
 * verifies it, switches the pointer and deletes the source, with a journal in the application
 * folder along the way. Failures come from links, injected file errors, failing verification
 * callbacks and child processes that exit midway; after each, the source must still be in use.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cerrno>

#include "data_home/file_operations.hpp"
#include "data_home/home_records.hpp"
#include "data_home/layout.hpp"
#include "data_home/move.hpp"
#include "data_home/resolve.hpp"
#include "data_home/tree_copy.hpp"
#include "temp_tree.hpp"

namespace velmora::data_home {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// Holds the three places a move works with: the application folder with its pointer and journal,
// the current home, and a target whose parent exists but which does not exist itself. Tests that
// need an existing target create it themselves.
class Move : public TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    app_ = root_ / "share" / "cn.velmora.desktop";
    source_ = root_ / "share" / "Pemblor";
    target_ = root_ / "elsewhere" / "Pemblor";
    fs::create_directories(app_);
    fs::create_directories(target_.parent_path());
    put(source_ / ".pemblor-home", "Pemblor");
    put(source_ / "profiles" / "acct" / "velmora.db", "db");
    put(source_ / "profiles" / "acct" / ".owner", "acct");
    put(source_ / "backups" / "b1.db", "backup");
    // Without this pointer the source would not be the recorded home, and expect_rolled_back could
    // not tell whether a failed move had left it in use.
    ASSERT_TRUE(write_data_home_pointer(app_, source_));
  }

  std::expected<fs::path, MoveFailure> move() {
    return move_data_home(app_, source_, target_, verify_moved_home_at_startup);
  }

  // After a failed move: the source intact and in use, no journal, no staging, no target data.
  void expect_rolled_back() {
    EXPECT_EQ(read(source_ / "profiles" / "acct" / "velmora.db"), "db");
    EXPECT_EQ(read(source_ / "backups" / "b1.db"), "backup");
    // The first dereference opens the expected and the second the optional, so this relies on the
    // pointer file being there and readable.
    EXPECT_EQ(**read_data_home_pointer(app_), source_);
    EXPECT_FALSE(fs::exists(app_ / "data-home-move.json"));
    EXPECT_FALSE(fs::exists(target_.parent_path() / ".pemblor-moving"));
    EXPECT_FALSE(is_data_home(target_));
  }

  // A "Pemblor" folder of the user's own where the data is about to go: not a data home.
  std::set<std::string> make_users_target() {
    // Neither file makes the folder a data home, so the is_data_home check in expect_rolled_back
    // still holds with the folder in place. The returned listing is the "before" picture to
    // compare after the undo.
    put(target_ / "exports" / "mine.txt", "mine");
    put(target_ / "backups" / "x.pblbackup", "package");
    return listing(target_);
  }

  fs::path staging() const { return target_.parent_path() / ".pemblor-moving"; }

  fs::path app_;
  fs::path source_;
  fs::path target_;
};

TEST_F(Move, MovesEverythingSwitchesThePointerAndDeletesTheSource) {
  put(source_ / "logs" / "velmora.log", "line\n");
  auto moved = move();
  ASSERT_TRUE(moved) << moved.error().text;
  // canonical needs an existing path, so it is taken after the move. The pointer checked below
  // holds the target as it was passed in, not this resolved form.
  EXPECT_EQ(*moved, fs::canonical(target_));
  EXPECT_EQ(read(target_ / "profiles" / "acct" / "velmora.db"), "db");
  EXPECT_EQ(read(target_ / "logs" / "velmora.log"), "line\n");
  EXPECT_EQ(read(target_ / ".pemblor-home"), "Pemblor");
  EXPECT_EQ(**read_data_home_pointer(app_), target_);
  EXPECT_FALSE(fs::exists(source_));
  EXPECT_FALSE(fs::exists(app_ / "data-home-move.json"));
  EXPECT_FALSE(fs::exists(target_.parent_path() / ".pemblor-moving"));
}

TEST_F(Move, CopyLeavesOutSkippedNamesAtEveryDepth) {
  for (const char* name : {"velmora.db-wal", "LOCK", "profiles/acct/cache/x", "profiles/acct/Local Storage/y",
                           "profiles/acct/session-locked/velmora.db", "velmora.db-WAL", "profiles/acct/LockFile.txt"}) {
    put(source_ / name, "x");
  }
  const fs::path copy = root_ / "copy";
  // Calls the tree copy directly, with no move around it, so the source stays and only the choice
  // of names is under test.
  ASSERT_TRUE(copy_data_tree(source_, copy));
  EXPECT_FALSE(fs::exists(copy / "velmora.db-wal"));
  EXPECT_FALSE(fs::exists(copy / "LOCK"));
  EXPECT_FALSE(fs::exists(copy / "profiles" / "acct" / "cache"));
  EXPECT_FALSE(fs::exists(copy / "profiles" / "acct" / "Local Storage"));
  EXPECT_FALSE(fs::exists(copy / "profiles" / "acct" / "session-locked"));
  EXPECT_TRUE(fs::exists(copy / "velmora.db-WAL"));
  EXPECT_TRUE(fs::exists(copy / "profiles" / "acct" / "LockFile.txt"));
  EXPECT_EQ(read(copy / "profiles" / "acct" / ".owner"), "acct");
  EXPECT_EQ(fs::status(copy / "profiles").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(Move, LinksAndSpecialFilesStopTheMoveAndLeaveTheSourceInUse) {
  fs::create_symlink("/etc/hostname", source_ / "profiles" / "acct" / "link");
  auto moved = move();
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().text, "数据目录包含不支持的链接或特殊文件，已停止更改位置");
  // The link is met while the tree is being copied, so the failure counts as after_copy and the
  // partial staging folder has to be cleaned up.
  EXPECT_EQ(moved.error().point, MoveFailurePoint::after_copy);
  expect_rolled_back();
  EXPECT_TRUE(fs::is_symlink(source_ / "profiles" / "acct" / "link"));
}

TEST_F(Move, LinksWhereTheMoveWritesAreRefusedAndWhatTheyNameStaysUntouched) {
  put(source_ / "session-active", "2026-12-17T08:00:00+08:00");
  put(source_ / "logs" / "velmora.log", "line\n");
  const fs::path elsewhere = root_ / "elsewhere-files";
  struct Case {
    const char* name;
    fs::path link;  // made to point at `elsewhere` or a file in it
    bool to_file;
    MoveFailurePoint point;
  };
  // Linked folders are refused before anything is copied, even "session-locked", which the copy
  // would never write to. A link in place of a file is reported only after copying has begun, so
  // that row also exercises the rollback.
  const Case cases[] = {
      {"the target itself", target_, false, MoveFailurePoint::before_copy},
      {"a folder the copy writes into", target_ / "logs", false, MoveFailurePoint::before_copy},
      {"a folder the copy leaves out", target_ / "session-locked", false, MoveFailurePoint::before_copy},
      {"a file the copy writes", target_ / "session-active", true, MoveFailurePoint::after_copy},
  };
  for (const Case& c : cases) {
    // remove_all deletes a link itself and does not follow it, so a link left by the previous row
    // goes without harm to the folder it names.
    fs::remove_all(target_);
    fs::remove_all(elsewhere);
    put(elsewhere / "file", "theirs");
    fs::create_directories(c.link.parent_path());
    if (c.to_file) {
      fs::create_symlink(elsewhere / "file", c.link);
    } else {
      fs::create_directory_symlink(elsewhere, c.link);
    }
    auto moved = move();
    ASSERT_FALSE(moved) << c.name;
    EXPECT_EQ(moved.error().text, "数据目录包含不支持的链接或特殊文件，已停止更改位置") << c.name;
    EXPECT_EQ(moved.error().point, c.point) << c.name;
    expect_rolled_back();
    EXPECT_TRUE(fs::is_symlink(c.link)) << c.name;
    // Had the move written or deleted through the link, the change would show here, since each row
    // starts with this single file.
    EXPECT_EQ(listing(elsewhere), (std::set<std::string>{"file=theirs"})) << c.name;
  }
}

TEST_F(Move, TheMovedHomeIsPrivateWhateverTheUmaskAndTheModesItHadBefore) {
  put(source_ / "session-active", "2026-12-17T08:00:00+08:00");
  put(source_ / "logs" / "velmora.log", "line\n");
  for (const fs::path& p : {source_ / "logs", source_ / "profiles" / "acct", source_ / "session-active"}) {
    fs::permissions(p, fs::perms::all);
  }
  // The wide source modes set above matter only in the first round, because the move back
  // recreates the source with private modes. The second round tests folders that already stand in
  // the target with wide modes.
  for (bool target_was_there : {false, true}) {
    fs::remove_all(target_);
    if (target_was_there) {
      fs::create_directories(target_ / "profiles");
      fs::permissions(target_, fs::perms::all);
      fs::permissions(target_ / "profiles", fs::perms::all);
    }
    // With a umask of 0 nothing is masked off new files, so private modes can come only from the
    // move itself. The old mask is restored before the assertion, so a failure does not carry it
    // into later tests.
    const mode_t saved = ::umask(0);
    auto moved = move();
    ::umask(saved);
    ASSERT_TRUE(moved) << moved.error().text;
    // The recursive walk below covers what is inside the target but not the target folder, which
    // is why it is checked separately.
    EXPECT_EQ(fs::status(target_).permissions(), fs::perms::owner_all);
    for (const auto& entry : fs::recursive_directory_iterator(target_)) {
      const fs::perms expected = entry.is_directory() ? fs::perms::owner_all
                                                      : fs::perms::owner_read | fs::perms::owner_write;
      EXPECT_EQ(entry.symlink_status().permissions(), expected) << entry.path() << " " << target_was_there;
    }
    // Back to the old place for the next round.
    ASSERT_TRUE(move_data_home(app_, target_, source_, verify_moved_home_at_startup)) << target_was_there;
  }
}

TEST_F(Move, AFileThatCannotBeCopiedFailsTheMoveWhateverItsName) {
  for (const fs::path& failing : {source_ / "profiles" / "acct" / "velmora.db", source_ / "backups" / "b1.db"}) {
    int attempts = 0;
    // The comma expression counts attempts on the failing path alone, so other files do not
    // disturb the total. EIO is a busy error, so the file gets the full 8 attempts before the move
    // gives up, and the empty wait function keeps the test from sleeping.
    ScopedFileOperationSeam seam({[&](const fs::path& path) { return path == failing ? (++attempts, EIO) : 0; },
                                  [](std::chrono::milliseconds) {}});
    auto moved = move();
    ASSERT_FALSE(moved) << failing;
    EXPECT_EQ(moved.error().text, "无法复制 " + failing.string() + "：Input/output error");
    EXPECT_EQ(attempts, 8);
    expect_rolled_back();
  }
}

TEST_F(Move, RefusesATargetThatHoldsAccountDataAndClearsOneThatDoesNot) {
  // An owner marker alone, with no database beside it, is enough to have the target refused.
  put(target_ / "profiles" / "other" / ".owner", "other");
  auto refused = move();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "该位置已有Pemblor数据：" + target_.string() + "\n请选择其他文件夹。");
  EXPECT_EQ(refused.error().point, MoveFailurePoint::before_copy);
  EXPECT_TRUE(fs::exists(target_ / "profiles" / "other" / ".owner"));

  // A data home without account data, with a file of the user's own: data entries go, the rest stays.
  fs::remove_all(target_ / "profiles" / "other");
  put(target_ / "readme.txt", "mine");
  put(target_ / "logs" / "old.log", "old");
  auto moved = move();
  ASSERT_TRUE(moved) << moved.error().text;
  EXPECT_EQ(read(target_ / "readme.txt"), "mine");
  // The source has no "logs" folder in this test, so the old log can only have gone because the
  // target was cleared, not because a copy replaced it.
  EXPECT_FALSE(fs::exists(target_ / "logs" / "old.log"));
  EXPECT_EQ(read(target_ / "profiles" / "acct" / "velmora.db"), "db");
  EXPECT_FALSE(fs::exists(target_.parent_path() / ".pemblor-moving"));
}

TEST_F(Move, FailedVerificationUndoesTheCopy) {
  auto moved = move_data_home(app_, source_, target_, [](const fs::path&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("新位置缺少Pemblor数据"));
  });
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().text, "新位置缺少Pemblor数据");
  EXPECT_EQ(moved.error().point, MoveFailurePoint::after_copy);
  expect_rolled_back();
  // The move created the target, so undoing it takes the folder itself away and not just its
  // contents.
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(Move, AFailedMoveIntoAFolderThatWasThereRemovesOnlyWhatItMade) {
  // The seam is given the path being read, so a path in staging hits the second copy, from staging
  // into the target, when some entries may already be there. ENOSPC is not a busy error, so no
  // retry follows.
  const fs::path failing_copy = staging() / "backups" / "b1.db";
  struct Case {
    const char* failure;
    std::function<int(const fs::path&)> fail_attempt;
    MoveVerification verify;
  };
  // A null fail_attempt injects nothing, so the second row completes both copies and fails in its
  // own verify callback.
  const Case cases[] = {
      {"copy into the target", [&](const fs::path& path) { return path == failing_copy ? ENOSPC : 0; },
       verify_moved_home_at_startup},
      {"verification", nullptr,
       [](const fs::path&) -> std::expected<void, std::string> { return std::unexpected(std::string("校验失败")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    fs::remove_all(target_);
    const std::set<std::string> before = make_users_target();
    ScopedFileOperationSeam seam({c.fail_attempt, [](std::chrono::milliseconds) {}});
    auto moved = move_data_home(app_, source_, target_, c.verify);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().point, MoveFailurePoint::after_copy);
    expect_rolled_back();
    // The user's "backups" folder is also one the copy writes into: b1.db must go while
    // x.pblbackup stays, so the undo has to work entry by entry and cannot remove whole top-level
    // folders.
    EXPECT_EQ(listing(target_), before);
  }
}

TEST_F(Move, ATargetTheMoveMadeGoesEntirelyButDataFilesNeverDo) {
  put(source_ / "profiles" / "acct" / "exports" / "Pemblor数据-1.pbldata", "data file");
  // The failure comes after the copy is complete, so the data file already exists in both places
  // when the undo runs.
  auto moved = move_data_home(app_, source_, target_, [](const fs::path&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("校验失败"));
  });
  ASSERT_FALSE(moved);
  EXPECT_EQ(read(source_ / "profiles" / "acct" / "exports" / "Pemblor数据-1.pbldata"), "data file");
  EXPECT_EQ(**read_data_home_pointer(app_), source_);
  EXPECT_FALSE(fs::exists(staging()));
  // Left where the copy put it, with the folders holding it; nothing else.
  EXPECT_EQ(listing(target_), (std::set<std::string>{"profiles/", "profiles/acct/", "profiles/acct/exports/",
                                                     "profiles/acct/exports/Pemblor数据-1.pbldata=data file"}));
}

TEST_F(Move, ClearingAnEmptyDataHomeKeepsItsDataFilesAndBackups) {
  // The marker makes this folder a data home, so the move clears it first; a folder without it, as
  // in make_users_target, keeps its other files.
  put(target_ / ".pemblor-home", "Pemblor");
  put(target_ / "logs" / "old.log", "old");
  put(target_ / "backups" / "x.PBLBACKUP", "package");
  put(target_ / "exports" / "Pemblor数据-1.pbldata", "data file");
  put(target_ / "exports" / "readable.html", "copy");
  auto moved = move();
  ASSERT_TRUE(moved) << moved.error().text;
  EXPECT_EQ(read(target_ / "backups" / "x.PBLBACKUP"), "package");
  // The source's backup lands beside the package that was spared, so clearing and copying share
  // one folder without either losing its file.
  EXPECT_EQ(read(target_ / "backups" / "b1.db"), "backup");
  EXPECT_EQ(read(target_ / "exports" / "Pemblor数据-1.pbldata"), "data file");
  EXPECT_FALSE(fs::exists(target_ / "exports" / "readable.html"));
  EXPECT_FALSE(fs::exists(target_ / "logs"));
}

// A process that ends in the middle of a move, at each point where a journal stage holds, into a
// folder of the user's own: the next start puts back the source and leaves that folder as it was.
TEST_F(Move, AnInterruptedMoveIntoAFolderThatWasThereIsUndoneAtTheNextStart) {
  enum class DieAt { copy_to_staging, copy_into_target, verification };
  struct Case {
    DieAt at;
    MoveStage journal;
  };
  // The journal says copying until staging is complete and copied from then on, so the last two
  // rows share a stage although the target is partly filled in one and full in the other. The undo
  // must cope with both.
  const Case cases[] = {{DieAt::copy_to_staging, MoveStage::copying},
                        {DieAt::copy_into_target, MoveStage::copied},
                        {DieAt::verification, MoveStage::copied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.at));
    fs::remove_all(target_);
    const std::set<std::string> before = make_users_target();
    // For the verification row the path is empty and matches no file, so both copies run through
    // and the child ends in the verify callback instead.
    const fs::path dying_on = c.at == DieAt::copy_to_staging    ? source_ / "backups" / "b1.db"
                              : c.at == DieAt::copy_into_target ? staging() / "backups" / "b1.db"
                                                                : fs::path();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit runs no destructors and no test clean-up, so the child leaves the journal and
    // half-made folders as a killed process would, and does not delete the tree it shares with the
    // parent. Exit code 0 means it ended at the intended point, 1 that it ran past it.
    if (child == 0) {
      ScopedFileOperationSeam seam({[&](const fs::path& path) {
                                      if (path == dying_on) ::_exit(0);
                                      return 0;
                                    },
                                    nullptr});
      (void)move_data_home(app_, source_, target_, [](const fs::path&) -> std::expected<void, std::string> {
        ::_exit(0);
      });
      ::_exit(1);  // got past the point where it should have ended
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Read before the next start, because resolving the home below finishes the undo and removes
    // the journal.
    auto journal = parse_move_state(read(app_ / "data-home-move.json"));
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->stage, c.journal);
    // Here the target already holds a full copy, so the next start has to choose the source even
    // though both places have the data.
    if (c.at == DieAt::verification) {
      EXPECT_EQ(read(target_ / "profiles" / "acct" / "velmora.db"), "db");
    }

    // Resolving the home is what a start does, and it is the only call here that can undo the
    // interrupted move.
    auto home = resolve_data_home(app_);
    ASSERT_TRUE(home) << home.error();
    EXPECT_EQ(*home, source_);
    expect_rolled_back();
    EXPECT_EQ(listing(target_), before);
  }
}

// A child process commits rows in WAL mode and dies without closing: the rows live only in the
// "-wal" file, which the copy leaves out.
void write_rows_and_die(const fs::path& database, int rows) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) ::_exit(1);
    // Turning automatic checkpoints off keeps SQLite from merging the log into the database file
    // as it grows. Closing the last connection would also merge it, so the child exits without
    // sqlite3_close.
    const std::string sql = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(v);";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(2);
    // No transaction is open, so each INSERT commits on its own and is in the log when the process
    // ends.
    for (int i = 0; i < rows; ++i) {
      const std::string insert = "INSERT INTO t VALUES (" + std::to_string(i) + ")";
      if (sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

int count_rows(const fs::path& database) {
  sqlite3* db = nullptr;
  // Stays -1 if the file cannot be opened or the query fails, so an error cannot be mistaken for
  // an empty table.
  int count = -1;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int(statement, 0);
    }
    // The statement must be finalized before the close, which would otherwise refuse with
    // SQLITE_BUSY. Finalizing a null statement does nothing, so a failed prepare needs no separate
    // path.
    sqlite3_finalize(statement);
  }
  // Also reached when the open failed, since SQLite usually hands back a handle then too and it
  // has to be released.
  sqlite3_close(db);
  return count;
}

TEST_F(Move, CommittedRowsStillInTheWriteAheadLogAreMoved) {
  const fs::path database = source_ / "profiles" / "acct" / "velmora.db";
  // The fixture's file holds only the text "db", which SQLite would not open as a database.
  fs::remove(database);
  write_rows_and_die(database, 50);
  // Makes sure the rows really wait in the log; otherwise the count below would pass without any
  // merge.
  ASSERT_GT(fs::file_size(database.string() + "-wal"), 0u);

  auto moved = move();
  ASSERT_TRUE(moved) << moved.error().text;
  const fs::path moved_database = target_ / "profiles" / "acct" / "velmora.db";
  EXPECT_FALSE(fs::exists(moved_database.string() + "-wal"));
  // The copy leaves "-wal" files out, so finding all 50 rows means the log was merged into the
  // database before copying.
  EXPECT_EQ(count_rows(moved_database), 50);
}

TEST_F(Move, ADatabaseWhoseLogCannotBeMergedRefusesTheMove) {
  // A block of x's has no SQLite header, so the log beside it cannot be merged. Going on would
  // leave that log behind, so the move must stop, and the file must come through unchanged.
  put(source_ / "velmora.db", std::string(4096, 'x'));
  put(source_ / "velmora.db-wal", "log");
  auto moved = move();
  ASSERT_FALSE(moved);
  // Only the start of the message is fixed, up to the colon; the reason after it is left open.
  EXPECT_TRUE(moved.error().text.starts_with("无法整理数据库 " + (source_ / "velmora.db").string() + "："))
      << moved.error().text;
  expect_rolled_back();
  EXPECT_EQ(read(source_ / "velmora.db"), std::string(4096, 'x'));
}

TEST_F(Move, PlanningTheTarget) {
  const fs::path current = fs::canonical(source_);
  const fs::path picked_named = root_ / "picked" / "Pemblor";
  fs::create_directories(picked_named);
  fs::create_directories(source_ / "inner");
  struct Case {
    fs::path parent;
    std::expected<fs::path, std::string> expected;
  };
  // A picked folder gets "Pemblor" added unless it already has that name, so "picked" and
  // "picked/Pemblor" give the same plan. The NUL row builds its string with an explicit length of
  // 5, since a plain literal would end at the NUL and test nothing.
  const Case cases[] = {
      {current.parent_path(), current},  // the parent of the current home: already there
      {root_ / "picked", fs::canonical(root_ / "picked") / "Pemblor"},
      {picked_named, fs::canonical(picked_named)},
      {source_ / "inner", std::unexpected(std::string("新位置不能放在当前数据目录内部"))},
      {root_ / "missing", std::unexpected(std::string("请选择一个已存在且可写入的文件夹"))},
      {source_ / ".pemblor-home", std::unexpected(std::string("请选择一个已存在且可写入的文件夹"))},
      // Only an absolute path, whole: nothing resolved against the working folder, nothing cut at a NUL.
      {".", std::unexpected(std::string("请选择一个已存在且可写入的文件夹"))},
      {"../", std::unexpected(std::string("请选择一个已存在且可写入的文件夹"))},
      {fs::path((root_ / "picked").string() + std::string("\0/etc", 5)),
       std::unexpected(std::string("请选择一个已存在且可写入的文件夹"))},
      // A folder where nothing can be written, whoever asks.
      {"/proc", std::unexpected(std::string("请选择一个已存在且可写入的文件夹"))},
  };
  for (const Case& c : cases) EXPECT_EQ(plan_data_home(c.parent, source_), c.expected) << c.parent;
  // Planning tests whether a folder can be written to by creating something in it, so an empty
  // folder afterwards shows that it cleaned up.
  EXPECT_TRUE(directory_is_empty(root_ / "picked" / "Pemblor"));  // the probes are gone
}

TEST_F(Move, PathQuestions) {
  EXPECT_TRUE(same_location(source_, root_ / "share" / "." / "Pemblor"));
  EXPECT_FALSE(same_location(source_, target_));
  // Neither path exists, so they cannot be resolved on disk, yet equal paths must still count as
  // one place.
  EXPECT_TRUE(same_location("/no/such/a", "/no/such/a"));
  // Staging is a sibling of the target, so a target without a parent folder, such as the bare
  // "Pemblor" below, has no staging path and gives an error.
  EXPECT_EQ(*staging_folder_path("/x/Pemblor"), fs::path("/x/.pemblor-moving"));
  EXPECT_EQ(staging_folder_path("Pemblor").error(), "新保存位置无效");
  EXPECT_EQ(default_data_folder("/h/.local/share/cn.velmora.desktop"), fs::path("/h/.local/share/Pemblor"));
  // A missing folder counts as empty and is not an error.
  EXPECT_TRUE(directory_is_empty(root_ / "missing"));
  EXPECT_FALSE(directory_is_empty(source_));
  EXPECT_TRUE(holds_account_data(source_));
  fs::remove(source_ / "profiles" / "acct" / "velmora.db");
  EXPECT_TRUE(holds_account_data(source_));  // the owner marker is enough
  fs::remove(source_ / "profiles" / "acct" / ".owner");
  EXPECT_FALSE(holds_account_data(source_));
  // A home can be without account data and still be a data home; in a target, that is the state a
  // move clears instead of refusing.
  EXPECT_TRUE(is_data_home(source_));
}

}  // namespace
}  // namespace velmora::data_home
