/*
 * Gives each save test its own folder with an open database mounted in an account slot, and builds
 * the records that go into it. store() locks the slot on first use and keeps the guard, so a test
 * must call release_store() before it runs code that takes the lock itself. dump() and log_lines()
 * turn the outcome into plain text, so a test can compare the state before and after a save.
 */
#include "tests/unit/save/save_fixture.hpp"

#include <sqlite3.h>

#include <fstream>

#include "backup/pending_restore.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/store_access.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::save::testing {

void SaveTest::SetUp() {
  TempFolderTest::SetUp();
  space_ = root_ / "space";
  account_ = std::make_shared<GuardedAccountSlot>();
  auto opened = open_database(space_, velmora::backup::restore_rollback(keychain_));
  ASSERT_OK(opened);
  // This guard is local and ends with SetUp, leaving the slot free for store() or for a command.
  auto slot = lock_store(*account_);
  ASSERT_OK(slot);
  (*slot)->store.emplace(std::move(*opened));
  (*slot)->folder = space_;
  (*slot)->scope = "profile-1";
}

void SaveTest::TearDown() {
  // The guard holds a lock on the slot, so it has to go before the slot does.
  guard_.reset();
  account_.reset();
  TempFolderTest::TearDown();
}

SaveContext SaveTest::save_context() {
  // The lambda keeps its own copy of the path, so the context does not depend on the fixture's
  // member.
  return {account_, [root = root_] { return root; }, root_};
}

AccountStore& SaveTest::store() {
  // Locks only when no guard is held; asking again would mean waiting for a lock this test already
  // has. A failed lock throws from value().
  if (!guard_) guard_.emplace(std::move(lock_store(*account_).value()));
  return *(*guard_)->store;
}

std::string SaveTest::dump() {
  // Fixed sort orders make equal contents give equal text, whatever order the rows were written
  // in.
  const char* queries[] = {
      "SELECT * FROM categories ORDER BY id", "SELECT * FROM tags ORDER BY id", "SELECT * FROM todos ORDER BY id",
      "SELECT * FROM todo_tags ORDER BY 1,2", "SELECT * FROM legacy_notes ORDER BY id",
      "SELECT * FROM todo_templates ORDER BY id", "SELECT * FROM quick_add_presets ORDER BY id",
      "SELECT * FROM saved_filters ORDER BY id", "SELECT * FROM advanced_reminders ORDER BY id",
      "SELECT * FROM app_settings", "SELECT * FROM app_meta WHERE key='privacy-lock-v1'",
      "SELECT * FROM todo_local_remark_documents ORDER BY 1,2", "SELECT * FROM note_attachments ORDER BY id"};
  std::string out;
  sqlite3* db = store().connection.handle();
  for (const char* sql : queries) {
    sqlite3_stmt* stmt = nullptr;
    // On failure stmt stays null; SQLite's step then returns no row and finalize does nothing, so
    // the remaining queries still run.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
    out += sql;
    out += '\n';
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = sqlite3_column_text(stmt, i);
        // SQL NULL is written out as NULL, while an empty text leaves nothing between the bars, so
        // the two stay distinct.
        out += text ? reinterpret_cast<const char*>(text) : "NULL";
        out += '|';
      }
      out += '\n';
    }
    sqlite3_finalize(stmt);
  }
  return out;
}

std::vector<std::string> SaveTest::log_lines() {
  std::vector<std::string> lines;
  // A log that does not exist yet leaves the stream failed and gives an empty list, which tests
  // use as "nothing logged".
  std::ifstream in(root_ / "logs" / "velmora.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

snap::TodoRecord todo(std::string id, std::string category_id, std::vector<std::string> tag_ids) {
  snap::TodoRecord t;
  t.id = std::move(id);
  // Reads t.id because the parameter has been moved from by now.
  t.title = "to-do " + t.id;
  t.created_at = "2026-01-01T00:00:00.000Z";
  t.category_id = std::move(category_id);
  t.tag_ids = std::move(tag_ids);
  return t;
}

snap::CategoryRecord category(std::string id, std::int64_t kind, std::string content) {
  snap::CategoryRecord c;
  c.id = std::move(id);
  // Kind 0 gets a note title, any other kind a list title.
  c.title = kind == 0 ? "便签 " + c.id : "列表 " + c.id;
  c.kind = kind;
  c.content = std::move(content);
  c.created_at = "2026-01-01T00:00:00.000Z";
  c.updated_at = "2026-01-01T00:00:00.000Z";
  return c;
}

snap::TagRecord tag(std::string id, std::string name) {
  snap::TagRecord t;
  t.id = std::move(id);
  t.name = std::move(name);
  return t;
}

snap::AppSnapshot sample_snapshot() {
  snap::AppSnapshot s;
  s.categories = {category("l1", 1), category("n1", 0, "note text")};
  s.tags = {tag("g1", "work"), tag("g2", "home")};
  s.todos = {todo("t1", "l1", {"g1", "g2"}), todo("t2", "l1", {"g2"}), todo("t3", "l1")};
  s.settings = {{"activeCategoryId", "l1"}};
  return s;
}

}  // namespace velmora::storage::save::testing
