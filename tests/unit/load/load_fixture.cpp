/*
 * Prepares a fresh account database for a test and turns column maps into INSERT statements. SetUp
 * must have filled the store before any insert, because the helpers all end in one call on its
 * connection. Column values are pasted in as SQL expressions, so numbers are written bare and text
 * has to be quoted first.
 */
#include "tests/unit/load/load_fixture.hpp"

#include <cstdlib>

#include "backup/pending_restore.hpp"
#include "storage/database/open_database.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::load::testing {

void LoadTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-load-XXXXXX").string();
  // mkdtemp replaces the X characters in place and creates the folder, so the pattern must be
  // writable and is read back afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  auto opened = open_database(root_ / "space", velmora::backup::restore_rollback(keychain_));
  ASSERT_OK(opened);
  store_.emplace(std::move(*opened));
}

void LoadTest::TearDown() {
  // The store is destroyed first so that the database is no longer in use when its folder is
  // deleted.
  store_.reset();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void LoadTest::sql(const std::string& text) {
  auto done = store_->connection.exec(text);
  ASSERT_OK(done) << text;
}

void LoadTest::insert_row(const std::string& table, const Columns& defaults, const Columns& overrides) {
  Columns row = defaults;
  // An override replaces the default of the same name or adds a column, so no column name appears
  // twice in the statement.
  for (const auto& [name, value] : overrides) row[name] = value;
  std::string names, values;
  // Names and values are built in one pass over the map, which keeps their positions matched.
  for (const auto& [name, value] : row) {
    names += (names.empty() ? "" : ",") + name;
    values += (values.empty() ? "" : ",") + value;
  }
  sql("INSERT INTO " + table + "(" + names + ") VALUES(" + values + ")");
}

void LoadTest::insert_todo(const std::string& id, const Columns& overrides) {
  insert_row("todos",
             {{"id", q(id)}, {"title", q("t-" + id)}, {"is_done", "0"}, {"created_at", q("2026-01-01T00:00:00+08:00")},
              {"reminder_fired", "0"}, {"notes", "''"}, {"sort_order", "0"}, {"priority", "0"},
              {"category_id", q("c1")}},
             overrides);
}

void LoadTest::insert_category(const std::string& id, const Columns& overrides) {
  insert_row("categories",
             {{"id", q(id)}, {"title", q("list " + id)}, {"kind", "1"}, {"sort_order", "0"}, {"content", "''"},
              {"created_at", q("2026-01-01T00:00:00+08:00")}, {"updated_at", q("2026-01-01T00:00:00+08:00")},
              {"is_floating", "0"}, {"float_width", "300.0"}, {"float_height", "340.0"}, {"is_float_pinned", "0"},
              {"is_archived", "0"}},
             overrides);
}

// Doubles single quotes and wraps the text in a pair of them: it's becomes 'it''s'.
std::string q(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace velmora::storage::load::testing
