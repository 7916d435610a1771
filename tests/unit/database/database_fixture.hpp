// Shared helpers of the database tests: a private temporary folder per test, raw SQL on a file,
// and small readers of what a database holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake/fake_keychain.hpp"
#include "storage/database/account_store.hpp"
#include "storage/database/connection.hpp"

namespace velmora::storage::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path root_;
  platform::fake::FakeKeychain keychain_;
};

// Runs `sql` on `file` with a plain connection (created when missing).
void run_sql(const std::filesystem::path& file, const std::string& sql);
std::vector<std::string> column_names(Connection& connection, const std::string& table);
// Names of the objects of one type ("table", "index", "trigger") in sqlite_master, sorted;
// SQLite's own objects are left out.
std::vector<std::string> object_names(Connection& connection, const std::string& type);
std::string text_of(Connection& connection, const std::string& sql);
std::int64_t int_of(Connection& connection, const std::string& sql);
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder);

}  // namespace velmora::storage::testing
