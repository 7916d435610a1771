/*
 * Saves snapshots into a real account database through store_snapshot and reads single cells back
 * with SQL, so the assertions rest on stored rows. Tests start from sample_snapshot, alter a few
 * records, and often save a second time to see how rows that already exist are reconciled with the
 * new lists. Rows planted with raw SQL between two saves show whether a to-do or note was updated
 * in place or removed. The guard taken by the first store() call stays held, so later calls in a
 * test reach the same connection.
 */
#include <gtest/gtest.h>

#include "storage/save/snapshot_writer.hpp"
#include "tests/unit/save/save_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::save::testing {
namespace {

using storage::testing::int_of;
using storage::testing::text_of;

class RecordTables : public SaveTest {
 protected:
  // For saves that must succeed. A failed assertion leaves only this helper, so the calling test
  // runs on and its own expectations report too.
  void save(const snap::AppSnapshot& s) {
    auto done = store_snapshot(store(), s);
    ASSERT_OK(done);
  }
};

// One record of each kind carries values that change form on the way into a column: lists become
// JSON text, absent values become NULL, and a repeated link collapses.
TEST_F(RecordTables, ColumnsHoldTheConvertedRecordValues) {
  auto s = sample_snapshot();
  auto& t = s.todos[0];
  // The upper edge of the range: 100 goes in and the row is expected to hold 99.
  t.progress_percent = 100;
  t.repeat_ahead_count = 3;
  t.tag_ids = {"g1", "g1", "g2"};  // a repeated tag gives one link
  snap::TodoStep step;
  step.id = "t1:step:0";
  step.title = "s";
  // Keys outside the typed step fields travel in extras. The expected text has them ahead of "id",
  // and because the comparison is on text, key order counts as well as content.
  step.extras = {{"repeatSeriesId", 7}};
  t.steps = {step};
  // The first member is absent and must appear as an explicit JSON null, not be dropped from the
  // object.
  t.completion_time_changes = {{std::nullopt, "2026-01-02", "2026-01-03"}};
  s.categories[1].float_left = 0.1;
  s.categories[1].tag_ids = {"g1"};
  snap::AdvancedReminder plain;
  plain.id = "r1";
  plain.todo_id = "t1";
  plain.remind_at = "2026-01-05T09:00:00.000Z";
  // Copied after the shared fields are set, so the two reminders differ only in id and
  // calendar_rule.
  snap::AdvancedReminder ruled = plain;
  ruled.id = "r2";
  ruled.calendar_rule = snap::Json{{"kind", "weekday"}};
  s.advanced_reminders = {plain, ruled};
  snap::SavedFilter filter;
  filter.id = "f1";
  filter.name = "f";
  filter.priorities = {1, 3};
  s.saved_filters = {filter};
  save(s);

  auto& c = store().connection;
  EXPECT_EQ(int_of(c, "SELECT progress_percent FROM todos WHERE id='t1'"), 99);
  EXPECT_EQ(int_of(c, "SELECT repeat_ahead_count FROM todos WHERE id='t1'"), 3);
  EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM todo_tags WHERE todo_id='t1'"), 2);
  EXPECT_EQ(text_of(c, "SELECT steps_json FROM todos WHERE id='t1'"),
            R"([{"repeatSeriesId":7,"id":"t1:step:0","title":"s","isDone":false,"notes":"","priority":0,)"
            R"("dueDate":null,"remindAt":null,"reminderFired":false}])");
  EXPECT_EQ(text_of(c, "SELECT completion_time_changes_json FROM todos WHERE id='t1'"),
            R"([{"previousCompletedAt":null,"completedAt":"2026-01-02","changedAt":"2026-01-03"}])");
  // 0.1 has no exact binary form, so SQL compares it with the same literal. The result is 1 only
  // if the stored number is the very same double, with no rounding on the way.
  EXPECT_EQ(int_of(c, "SELECT float_left = 0.1 FROM categories WHERE id='n1'"), 1);
  EXPECT_EQ(text_of(c, "SELECT tag_ids_json FROM categories WHERE id='n1'"), R"(["g1"])");
  // IS NULL tells a real SQL NULL from the JSON text "null", which a reminder without a rule must
  // not get.
  EXPECT_EQ(int_of(c, "SELECT calendar_rule IS NULL FROM advanced_reminders WHERE id='r1'"), 1);
  EXPECT_EQ(text_of(c, "SELECT calendar_rule FROM advanced_reminders WHERE id='r2'"), R"({"kind":"weekday"})");
  EXPECT_EQ(text_of(c, "SELECT priorities_json FROM saved_filters WHERE id='f1'"), "[1,3]");
  EXPECT_EQ(text_of(c, "SELECT json FROM app_settings WHERE id=1"), R"({"activeCategoryId":"l1"})");
}

TEST_F(RecordTables, SavingTheSameSnapshotTwiceChangesNothing) {
  const auto s = sample_snapshot();
  save(s);
  const std::string first = dump();
  save(s);
  EXPECT_EQ(dump(), first);
}

TEST_F(RecordTables, DroppedRowsGoWithWhatHangsOnThemAndKeptRowsKeepTheirs) {
  save(sample_snapshot());
  auto& c = store().connection;
  // Planted after the first save, when t2, t3 and n1 have rows to hang on. The snapshot does not
  // carry these rows, so the next save can only keep them or lose them with their owner.
  ASSERT_OK(c.exec("INSERT INTO todo_local_remark_documents VALUES ('t2','','x'),('t3','','y');"
                     "INSERT INTO note_attachments VALUES ('a1','n1','f','image/png',1,1,1,x'00','c');"));

  auto s = sample_snapshot();
  s.todos.erase(s.todos.begin() + 1);                   // t2 goes
  s.categories.erase(s.categories.begin() + 1);         // n1 goes
  // If g1 still counted as the holder of "work" when g3 is written, g3 would clash with it and be
  // left out. The dropped tag has to give up its name first.
  s.tags = {tag("g2", "home"), tag("g3", "work")};      // g1 goes; its name is reused at once
  s.todos[0].tag_ids = {"g2", "g3"};
  save(s);

  EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM todos WHERE id='t2'"), 0);
  EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM todo_local_remark_documents WHERE todo_id='t2'"), 0);
  // A save that deleted and reinserted all to-dos would also take t3's remark with it, so this
  // surviving row rules that out.
  EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM todo_local_remark_documents WHERE todo_id='t3'"), 1);  // updated in place
  EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM note_attachments"), 0);
  // The inner ORDER BY fixes the order in which group_concat sees the ids, which keeps the
  // expected text stable.
  EXPECT_EQ(text_of(c, "SELECT group_concat(tag_id) FROM (SELECT tag_id FROM todo_tags WHERE todo_id='t1' ORDER BY 1)"),
            "g2,g3");
  EXPECT_EQ(text_of(c, "SELECT name FROM tags WHERE id='g3'"), "work");
}

TEST_F(RecordTables, ChangedRowsAreUpdatedInPlaceAndTheLastRecordOfAnIdWins) {
  auto s = sample_snapshot();
  s.todos[1].due_date = "2026-03-01";
  save(s);
  auto& c = store().connection;
  ASSERT_OK(c.exec("INSERT INTO todo_local_remark_documents VALUES ('t2','','kept')"));

  s.todos[1].title = "renamed";
  // An emptied optional has to overwrite the old date with NULL, not leave 2026-03-01 in place.
  s.todos[1].due_date.reset();
  s.categories[1].content = "new text";
  // Copied before the title changes. The list then holds t3 twice, first without tags and titled
  // "first", then with g1 and titled "second".
  auto again = s.todos[2];
  s.todos[2].title = "first";
  again.title = "second";
  again.tag_ids = {"g1"};
  s.todos.push_back(again);  // the same id twice: written in turn, links of both
  save(s);

  // Joining a NULL with || would make the whole result NULL, hence the ifnull around the date.
  EXPECT_EQ(text_of(c, "SELECT title || '|' || ifnull(due_date, 'NULL') FROM todos WHERE id='t2'"), "renamed|NULL");
  EXPECT_EQ(text_of(c, "SELECT content FROM todo_local_remark_documents WHERE todo_id='t2'"), "kept");
  EXPECT_EQ(text_of(c, "SELECT content FROM categories WHERE id='n1'"), "new text");
  // Changing a note's content leaves the replaced text behind as a revision.
  EXPECT_EQ(text_of(c, "SELECT content FROM note_revisions WHERE category_id='n1'"), "note text");
  EXPECT_EQ(text_of(c, "SELECT title FROM todos WHERE id='t3'"), "second");
  EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM todo_tags WHERE todo_id='t3' AND tag_id='g1'"), 1);

  // Back to the first form: every changed column returns, a row per id stays.
  save(sample_snapshot());
  EXPECT_EQ(text_of(c, "SELECT title FROM todos WHERE id='t3'"), "to-do t3");
  EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM todo_tags WHERE todo_id='t3'"), 0);
  EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM todos"), 3);
}

TEST_F(RecordTables, EmptyListsEmptyTheirTablesAndMissingSettingsAreStoredAsNull) {
  save(sample_snapshot());
  snap::AppSnapshot s;
  s.categories = {category("l1", 1)};  // a known list lets the to-dos go
  // The settings row must still exist and hold the four-letter JSON text null, which text_of reads
  // back as a string.
  s.settings = nullptr;
  save(s);
  auto& c = store().connection;
  // Counts cannot be negative, so a sum of 0 proves that all three tables are empty.
  EXPECT_EQ(int_of(c, "SELECT (SELECT COUNT(*) FROM todos) + (SELECT COUNT(*) FROM tags) +"
                      " (SELECT COUNT(*) FROM todo_tags)"), 0);
  EXPECT_EQ(text_of(c, "SELECT json FROM app_settings WHERE id=1"), "null");
}

// Each case saves the first tags, then the second: names exchanged, rotated, re-cased or handed to a
// new tag. Every tag keeps its id and its links; only the names move.
TEST_F(RecordTables, TagNamesMayMoveBetweenTagsInOneSave) {
  using Tags = std::vector<snap::TagRecord>;
  const struct {
    const char* name;
    Tags first, second;
    std::string names;  // id=name of every stored tag after the second save, by id
  } cases[] = {
      {"exchange", {tag("g1", "work"), tag("g2", "home")}, {tag("g1", "home"), tag("g2", "work")}, "g1=home,g2=work"},
      {"exchange differing in case", {tag("g1", "work"), tag("g2", "home")}, {tag("g1", "HOME"), tag("g2", "Work")},
       "g1=HOME,g2=Work"},
      {"rotation of three", {tag("g1", "a"), tag("g2", "b"), tag("g3", "c")},
       {tag("g1", "b"), tag("g2", "c"), tag("g3", "a")}, "g1=b,g2=c,g3=a"},
      {"a new tag takes a renamed tag's name", {tag("g1", "work"), tag("g2", "home")},
       {tag("g9", "work"), tag("g1", "office"), tag("g2", "home")}, "g1=office,g2=home,g9=work"},
      {"ids differing only in case", {tag("a", "x"), tag("A", "y")}, {tag("a", "y"), tag("A", "x")}, "A=x,a=y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder and database for each case, so no tag names or links carry over from the case
    // before. The framework's own TearDown later clears up after the last one.
    TearDown();
    SetUp();
    auto s = sample_snapshot();
    s.tags = c.first;
    // Links go to the first two tags only. The rotation's g3 stays unlinked, which is why every
    // case expects 2 links.
    s.todos[0].tag_ids = {c.first[0].id, c.first[1].id};
    save(s);
    // In the exchange, g1 becomes "home" while the row of g2 may still say "home". The case passes
    // only if that passing clash neither fails the save nor costs a tag.
    s.tags = c.second;
    save(s);
    auto& db = store().connection;
    // ORDER BY id puts "A" before "a", so ids that differ only in case count as two tags and come
    // out in that order.
    EXPECT_EQ(text_of(db, "SELECT group_concat(id || '=' || name) FROM (SELECT id, name FROM tags ORDER BY id)"),
              c.names);
    EXPECT_EQ(int_of(db, "SELECT COUNT(*) FROM todo_tags WHERE todo_id='t1'"), 2);
  }
}

// A to-do naming a tag the snapshot lacks, or a second tag with a name already taken (letter case
// ignored), does not fail the save: the first tag of a name is stored, the rest is left out and
// counted.
TEST_F(RecordTables, LinksToTagsTheSnapshotLacksAndRepeatedTagNamesAreLeftOut) {
  auto s = sample_snapshot();
  s.tags.push_back(tag("g3", "WORK"));
  // "ghost" appears twice but counts as one missing link, in line with repeated known tags giving
  // one row.
  s.todos[0].tag_ids = {"g1", "ghost", "ghost", "g3"};
  s.todos[1].tag_ids = {"g2", "gone"};
  SaveReport report;
  auto done = store_snapshot(store(), s, privacy::no_privacy_lock(), &report);
  ASSERT_OK(done);
  auto& db = store().connection;
  EXPECT_EQ(text_of(db, "SELECT group_concat(id || '=' || name) FROM (SELECT id, name FROM tags ORDER BY id)"),
            "g1=work,g2=home");
  EXPECT_EQ(text_of(db, "SELECT group_concat(todo_id || ':' || tag_id) FROM (SELECT * FROM todo_tags ORDER BY 1, 2)"),
            "t1:g1,t2:g2");
  EXPECT_EQ(report.unknown_tag_links, 3u);  // t1 to ghost and g3, t2 to gone
  EXPECT_EQ(report.duplicate_tags, 1u);

  // The same when a to-do id is listed twice (its links are merged).
  s.todos.push_back(todo("t1", "l1", {"g2", "ghost"}));
  // Cleared so that the figures below belong to the second save alone.
  report = {};
  ASSERT_OK(store_snapshot(store(), s, privacy::no_privacy_lock(), &report));
  EXPECT_EQ(text_of(db, "SELECT group_concat(tag_id) FROM (SELECT tag_id FROM todo_tags WHERE todo_id='t1' ORDER BY 1)"),
            "g1,g2");
  // The second t1 entry names "ghost" again, yet the total stays 3: t1 to ghost, t1 to g3, t2 to
  // gone. Missing links are counted per to-do and tag, not per mention.
  EXPECT_EQ(report.unknown_tag_links, 3u);
}

}  // namespace
}  // namespace velmora::storage::save::testing
