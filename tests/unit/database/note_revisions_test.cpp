/*
 * Runs raw SQL on a freshly opened store to check rules the database enforces by itself: when a
 * note's old content is kept as a revision, what a deletion takes with it, and which rows are
 * refused. The helpers paste their arguments unescaped into the SQL, so a text with a single quote
 * would break the statement. Time is simulated by moving saved_at back instead of waiting.
 */
#include <gtest/gtest.h>

#include "backup/pending_restore.hpp"
#include "storage/database/open_database.hpp"
#include "tests/unit/database/database_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage {
namespace {

using testing::int_of;
using testing::text_of;

class SchemaRules : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    auto opened = open_database(root_, velmora::backup::restore_rollback(keychain_));
    ASSERT_OK(opened);
    store_.emplace(std::move(*opened));
  }
  // A fatal assertion leaves only this helper, not the calling test, so after a failing statement
  // the test goes on with its next line.
  void sql(const std::string& text) {
    auto done = store_->connection.exec(text);
    ASSERT_OK(done) << text;
  }
  // Returns the error text, or an empty string on success, so a test expects a refusal by
  // comparing with "".
  std::string try_sql(const std::string& text) {
    auto done = store_->connection.exec(text);
    return done ? std::string() : done.error();
  }
  void add_category(const std::string& id, int kind, const std::string& content) {
    sql("INSERT INTO categories(id, title, kind, sort_order, content, created_at, updated_at, is_floating,"
        " float_width, float_height, is_float_pinned, is_archived) VALUES ('" + id + "', 't', " + std::to_string(kind) +
        ", 0, '" + content + "', 'c', 'u', 0, 300, 340, 0, 0)");
  }
  void set_content(const std::string& id, const std::string& content) {
    sql("UPDATE categories SET content = '" + content + "' WHERE id = '" + id + "'");
  }
  std::int64_t revisions(const std::string& id) {
    return int_of(store_->connection, "SELECT COUNT(*) FROM note_revisions WHERE category_id = '" + id + "'");
  }
  // Moves every kept revision `seconds` into the past.
  void age_revisions(int seconds) { sql("UPDATE note_revisions SET saved_at = saved_at - " + std::to_string(seconds)); }
  // Gives every revision the same age counted from now, whatever it was before; age_revisions
  // instead adds to the present age and keeps the distances.
  void set_revision_age(int seconds) {
    sql("UPDATE note_revisions SET saved_at = unixepoch() - " + std::to_string(seconds));
  }

  std::optional<AccountStore> store_;
};

TEST_F(SchemaRules, ANoteKeepsAtMostOneRevisionPerFiveMinutes) {
  add_category("n1", 0, "");
  set_content("n1", "first");  // an empty note keeps nothing
  EXPECT_EQ(revisions("n1"), 0);
  set_content("n1", "second");
  EXPECT_EQ(revisions("n1"), 1);
  set_content("n1", "third");  // within 300 seconds of the last revision
  EXPECT_EQ(revisions("n1"), 1);
  set_revision_age(300);  // exactly 300 seconds old still counts as recent
  set_content("n1", "fourth");
  EXPECT_EQ(revisions("n1"), 1);
  set_revision_age(301);
  set_content("n1", "fourth");  // unchanged content keeps nothing
  EXPECT_EQ(revisions("n1"), 1);
  // A revision holds the outgoing text: replacing "fourth" with "fifth" stores "fourth", the
  // second row after "first".
  set_content("n1", "fifth");
  EXPECT_EQ(revisions("n1"), 2);
  EXPECT_EQ(text_of(store_->connection, "SELECT content FROM note_revisions ORDER BY saved_at DESC, id DESC LIMIT 1"),
            "fourth");

  add_category("l1", 1, "list");  // lists never get revisions
  set_content("l1", "other");
  EXPECT_EQ(revisions("l1"), 0);
}

TEST_F(SchemaRules, ANoteKeepsTheFortyEightNewestRevisions) {
  add_category("n1", 0, "v0");
  for (int i = 1; i <= 49; ++i) {
    // 400 seconds is past the 300-second limit, so every update in the loop keeps a revision, and
    // the common shift preserves their order.
    age_revisions(400);
    set_content("n1", "v" + std::to_string(i));
  }
  // The 49 updates replace "v0" to "v48", which makes 49 candidates for 48 places.
  EXPECT_EQ(revisions("n1"), 48);
  // The oldest content ("v0") went; "v1" to "v48" stay.
  EXPECT_EQ(int_of(store_->connection, "SELECT COUNT(*) FROM note_revisions WHERE content = 'v0'"), 0);
  // "v49" is the live content, so the newest revision is "v48".
  EXPECT_EQ(int_of(store_->connection, "SELECT COUNT(*) FROM note_revisions WHERE content = 'v48'"), 1);
}

TEST_F(SchemaRules, DeletionsCascade) {
  add_category("n1", 0, "text");
  set_content("n1", "changed");
  sql("INSERT INTO note_attachments VALUES ('a1', 'n1', 'f.png', 'image/png', 1, 1, 1, x'00', 'c')");
  sql("INSERT INTO todos(id, title, is_done, created_at, reminder_fired, notes, sort_order, priority, category_id)"
      " VALUES ('t1', 'x', 0, 'c', 0, '', 0, 0, 'l')");
  sql("INSERT INTO tags VALUES ('g1', 'Work', '#fff', 0), ('g2', 'Home', '#000', 1)");
  sql("INSERT INTO todo_tags VALUES ('t1', 'g1'), ('t1', 'g2')");
  sql("INSERT INTO todo_local_images VALUES ('i1', 't1', '', 'f', 'image/png', 1, 1, 1, x'00', 'c'),"
      " ('i2', 't1', 's1', 'f', 'image/png', 1, 1, 1, x'00', 'c')");
  sql("INSERT INTO todo_local_image_copies VALUES ('i1', 't1', 's1', 'i2')");
  sql("INSERT INTO todo_local_remark_documents VALUES ('t1', '', 'vm-rich-note-v1:{}')");
  sql("INSERT INTO todo_local_remark_versions VALUES ('t1', '', 'v1')");
  EXPECT_EQ(revisions("n1"), 1);

  sql("DELETE FROM tags WHERE id = 'g2'");
  EXPECT_EQ(int_of(store_->connection, "SELECT COUNT(*) FROM todo_tags"), 1);
  sql("DELETE FROM categories WHERE id = 'n1'");
  EXPECT_EQ(revisions("n1"), 0);
  EXPECT_EQ(int_of(store_->connection, "SELECT COUNT(*) FROM note_attachments"), 0);
  sql("DELETE FROM todos WHERE id = 't1'");
  // Counts cannot be negative, so a sum of 0 means that each of the five tables is empty.
  EXPECT_EQ(int_of(store_->connection,
                   "SELECT (SELECT COUNT(*) FROM todo_tags) + (SELECT COUNT(*) FROM todo_local_images) +"
                   " (SELECT COUNT(*) FROM todo_local_image_copies) + (SELECT COUNT(*) FROM todo_local_remark_documents)"
                   " + (SELECT COUNT(*) FROM todo_local_remark_versions)"),
            0);
  // A link to a tag that does not exist is refused.
  EXPECT_NE(try_sql("INSERT INTO todo_tags VALUES ('t1', 'missing')"), "");
}

TEST_F(SchemaRules, ConstraintsRefuseWhatTheFormatForbids) {
  sql("INSERT INTO app_settings VALUES (1, '{}')");
  EXPECT_NE(try_sql("INSERT INTO app_settings VALUES (1, '{}')"), "");
  // Id 2 is unused, so the refusal cannot come from a duplicate key: the table takes no second
  // settings row.
  EXPECT_NE(try_sql("INSERT INTO app_settings VALUES (2, '{}')"), "");
  sql("INSERT INTO tags VALUES ('g1', 'Work', '#fff', 0)");
  // The id is new and only the name clashes, so names are unique without regard to ASCII case.
  EXPECT_NE(try_sql("INSERT INTO tags VALUES ('g2', 'wORK', '#fff', 1)"), "");
}

}  // namespace
}  // namespace velmora::storage
