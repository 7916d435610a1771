// A freshly opened account database in a private temporary folder, with shorthand inserts that
// fill every column with a plain value unless the test overrides it (by column name, as SQL).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/fake/fake_keychain.hpp"
#include "storage/database/account_store.hpp"

namespace velmora::storage::load::testing {

using Columns = std::map<std::string, std::string>;  // column name -> SQL expression

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void sql(const std::string& text);
  void insert_todo(const std::string& id, const Columns& overrides = {});
  void insert_category(const std::string& id, const Columns& overrides = {});
  void insert_row(const std::string& table, const Columns& defaults, const Columns& overrides);

  std::filesystem::path root_;
  platform::fake::FakeKeychain keychain_;
  std::optional<AccountStore> store_;
};

// SQL text literal.
std::string q(const std::string& text);

}  // namespace velmora::storage::load::testing
