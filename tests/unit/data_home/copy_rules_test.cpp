/*
 * Checks three rules through tables of literal inputs: which names a copy leaves out, which file
 * names a removal spares, and which error codes count as busy. No files are touched; each row goes
 * straight to a predicate and its bool is compared, so a changed rule shows up as the row that
 * fails.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "data_home/copy_rules.hpp"

namespace velmora::data_home {
namespace {

TEST(CopyRules, SkipsRecordsCachesLocksAndSidecarsOnly) {
  struct Case {
    const char* name;
    bool skipped;
  };
  // Whether case matters depends on the kind of name: "CODE CACHE" and "lock" are skipped, but
  // "velmora.db-WAL" is copied. Names match whole, so "Caches" is copied, and "-wal" counts only
  // at the end, so "notes-wal.txt" is copied too.
  const Case cases[] = {
      {"data-home.txt", true},       {"Data-Home.txt", false},  // exact names: case matters
      {"session-locked", true},      {".pemblor-moving", true},       {"relocate-hold-locked", true},
      {"Cache", true},               {"cache", true},                 {"CODE CACHE", true},
      {"local storage", true},       {"Cookies", true},               {"Secure Preferences", true},
      {"LOCK", true},                {"lock", true},                  {"LockFile", true},
      {"velmora.db-wal", true},      {"velmora.db-shm", true},        {"x.db-journal", true},
      {"velmora.db-WAL", false},     {"velmora.db", false},           {"Caches", false},
      {"profiles", false},           {"notes-wal.txt", false},        {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_skipped_in_copy(c.name), c.skipped) << '"' << c.name << '"';
}

TEST(CopyRules, RemovalKeepsDataFilesAndBackupPackagesInAnyCase) {
  for (const char* kept : {"Pemblor数据-20260101-120000.pbldata", "x.pblbackup", "X.PBLBACKUP", "transfer-1.PblData",
                           ".pbldata"}) {
    EXPECT_TRUE(is_kept_in_removal(kept)) << kept;
  }
  for (const char* removed : {"x.pblbackup.partial", "pbldata", "x.pbldat", "x.pbldata.tmp", "velmora.db", ""}) {
    EXPECT_FALSE(is_kept_in_removal(removed)) << removed;
  }
}

TEST(CopyRules, BusyErrorsAreTheSixNamedOnes) {
  for (int busy : {EPERM, EIO, EACCES, EPIPE, EDOM, ETIMEDOUT}) {
    EXPECT_TRUE(is_busy_error(std::error_code(busy, std::system_category()))) << busy;
    EXPECT_TRUE(is_busy_error(std::error_code(busy, std::generic_category()))) << busy;
  }
  for (int other : {ENOENT, ENOSPC, EROFS, EEXIST, 60}) {
    EXPECT_FALSE(is_busy_error(std::error_code(other, std::system_category()))) << other;
  }
  // The stream error has the value 1, the same as EPERM on Linux, so this passes only if the
  // error's category is checked as well as its number.
  EXPECT_FALSE(is_busy_error(std::make_error_code(std::io_errc::stream)));
}

}  // namespace
}  // namespace velmora::data_home
