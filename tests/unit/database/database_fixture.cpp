/*
 * Gives database tests a temporary folder of their own and short ways to run SQL and read back
 * names, values and files. Problems are recorded as failures of the calling test. Helpers that
 * return nothing use ASSERT, which leaves only the helper and not the test, while those with a
 * result use EXPECT.
 */
#include "tests/unit/database/database_fixture.hpp"
#include "tests/support/assert_ok.hpp"

#include <algorithm>
#include <cstdlib>

namespace velmora::storage::testing {

void TempFolderTest::SetUp() {
  // mkdtemp replaces the six X in place, so the string must be writable, and afterwards it holds
  // the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-db-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
}

void TempFolderTest::TearDown() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void run_sql(const std::filesystem::path& file, const std::string& sql) {
  auto connection = Connection::open(file, Connection::Mode::ReadWriteCreate);
  ASSERT_OK(connection);
  auto done = connection->exec(sql);
  ASSERT_OK(done);
}

std::vector<std::string> column_names(Connection& connection, const std::string& table) {
  std::vector<std::string> names;
  // The table name is pasted into the SQL, so it must not contain a single quote.
  auto stmt = connection.prepare("SELECT name FROM pragma_table_info('" + table + "')");
  EXPECT_OK(stmt);
  while (stmt && *stmt->step()) names.push_back(stmt->column_text(0));
  return names;
}

std::vector<std::string> object_names(Connection& connection, const std::string& type) {
  std::vector<std::string> names;
  // Leaves out SQLite's own objects, such as automatic indexes. Sorting by name makes the result
  // comparable with a fixed list.
  auto stmt = connection.prepare("SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%' ORDER BY name");
  EXPECT_OK(stmt);
  (void)stmt->bind_text(1, type);
  while (*stmt->step()) names.push_back(stmt->column_text(0));
  return names;
}

std::string text_of(Connection& connection, const std::string& sql) {
  auto stmt = connection.prepare(sql);
  EXPECT_OK(stmt);
  auto row = stmt->step();
  EXPECT_TRUE(row && *row) << sql;
  return (row && *row) ? stmt->column_text(0) : std::string();
}

std::int64_t int_of(Connection& connection, const std::string& sql) {
  auto value = connection.query_int64(sql);
  EXPECT_OK(value);
  // A failed query gives -1, which no COUNT(*) can return.
  return value.value_or(-1);
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // With an error code a missing folder yields an empty list instead of an exception. Directory
  // order is unspecified, hence the sort.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) files.push_back(entry.path().filename());
  std::ranges::sort(files);
  return files;
}

}  // namespace velmora::storage::testing
