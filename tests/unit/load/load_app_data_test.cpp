// Assembling the snapshot: first-run data for an empty database, the order of records, the tags of
// to-dos, the settings with the synchronisation revision, and the migration record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/load/load_app_data.hpp"
#include "tests/unit/load/load_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::load::testing {
namespace {

using snapshot::Json;

class LoadAppData : public LoadTest {
 protected:
  // The table name is pasted into the SQL, and the result is dereferenced unchecked, so pass the
  // name of an existing table.
  std::int64_t count(const std::string& table) {
    return *store_->connection.query_int64("SELECT COUNT(*) FROM " + table);
  }
};

TEST_F(LoadAppData, WithoutToDosAndCategoriesGivesFirstRunDataAndWritesNothing) {
  // Plain notes and tags alone do not count as data.
  sql("INSERT INTO legacy_notes VALUES('n','t','c','a','b',0)");
  // This stored tag must not appear in the result: first-run data replaces the whole snapshot,
  // which is why the tag list is expected to be empty below.
  sql("INSERT INTO tags VALUES('g','work','#fff',0)");
  auto data = load_app_data(*store_);
  ASSERT_OK(data);
  // First-run data carries version 10, whereas a snapshot built from stored rows reports 17, as
  // the settings test checks.
  EXPECT_EQ(data->schema_version, 10);
  ASSERT_EQ(data->categories.size(), 2u);
  EXPECT_EQ(data->categories[0].title, "待办");
  EXPECT_EQ(data->categories[1].title, "便签");
  EXPECT_EQ(data->notes.size(), 1u);
  EXPECT_TRUE(data->tags.empty());
  EXPECT_EQ(data->settings.size(), 10u);
  EXPECT_EQ(data->privacy, std::nullopt);
  // Counts cannot be negative, so a sum of 0 means both tables are still empty and the two
  // categories above exist in the returned data alone.
  EXPECT_EQ(count("categories") + count("todos"), 0);
  EXPECT_EQ(count("app_settings"), 0);
}

TEST_F(LoadAppData, SettingsCarryTheSynchronisationRevision) {
  struct Case {
    std::string name;
    std::string setup;
    Json settings;
  };
  // In the first case the 99 inside the stored settings loses to the 5 from the synchronisation
  // state, while themeId is kept. Settings that are missing, null or not an object count as empty
  // and still receive a revision.
  const std::vector<Case> cases = {
      {"stored object, revision from the state", R"(
         INSERT INTO app_settings VALUES(1,'{"themeId":"x","cloudSyncRevision":99}');
         INSERT INTO cloud_meta VALUES(1,'{"revision":5,"enabled":true}');)",
       Json{{"themeId", "x"}, {"cloudSyncRevision", 5}}},
      {"no settings row, no state", "", Json{{"cloudSyncRevision", 0}}},
      {"stored null", "INSERT INTO app_settings VALUES(1,'null')", Json{{"cloudSyncRevision", 0}}},
      {"stored array", "INSERT INTO app_settings VALUES(1,'[1]')", Json{{"cloudSyncRevision", 0}}},
      {"unreadable state counts as 0", "INSERT INTO cloud_meta VALUES(1,'{')", Json{{"cloudSyncRevision", 0}}},
  };
  // Without a category or to-do the load would return first-run settings and ignore the rows under
  // test.
  insert_category("c1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so both tables are emptied before a case adds its own rows.
    sql("DELETE FROM app_settings; DELETE FROM cloud_meta;" + c.setup);
    auto data = load_app_data(*store_);
    ASSERT_OK(data);
    EXPECT_EQ(data->schema_version, 17);
    EXPECT_EQ(data->settings, c.settings);
  }
}

TEST_F(LoadAppData, UnparsableSettingsFailWithTheFormatError) {
  insert_category("c1");
  // The text breaks off after the colon. Unlike a stored null or array, which parses and counts as
  // empty, this has to fail the load.
  sql("INSERT INTO app_settings VALUES(1,'{\"a\":')");
  auto data = load_app_data(*store_);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().kind, StorageErrorKind::Json);
  EXPECT_TRUE(storage_error_message(data.error()).starts_with("数据格式错误：")) << storage_error_message(data.error());
}

TEST_F(LoadAppData, RecordsComeInTheirOrderAndToDosGetTheirTagsSorted) {
  // Rows go in against the expected order, so plain insertion order cannot pass. Sort order
  // decides first and creation time second: "late" is the oldest but has sort order 1, and the
  // other two tie at 0.
  insert_todo("late", {{"sort_order", "1"}, {"created_at", q("2026-01-01")}});
  insert_todo("second", {{"sort_order", "0"}, {"created_at", q("2026-01-03")}});
  insert_todo("first", {{"sort_order", "0"}, {"created_at", q("2026-01-02")}});
  sql("INSERT INTO tags VALUES('t-b','Beta','#1',1), ('t-a','alpha','#2',1), ('t-z','zed','#3',0)");
  // The links are stored as z, a, b and expected as t-a, t-b, t-z. That differs from the tag list
  // itself, where t-z leads because its sort order is 0.
  sql("INSERT INTO todo_tags VALUES('second','t-z'), ('second','t-a'), ('second','t-b'), ('late','t-b')");
  // No import time is stored, so imported_at is expected to stay empty although the import is
  // marked as done.
  sql("INSERT INTO app_meta VALUES('legacy_imported','1'), ('legacy_source','/old')");

  auto data = load_app_data(*store_);
  ASSERT_OK(data);
  std::vector<std::string> ids;
  for (const auto& todo : data->todos) ids.push_back(todo.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"first", "second", "late"}));
  EXPECT_TRUE(data->todos[0].tag_ids.empty());
  EXPECT_EQ(data->todos[1].tag_ids, (std::vector<std::string>{"t-a", "t-b", "t-z"}));
  EXPECT_EQ(data->todos[2].tag_ids, (std::vector<std::string>{"t-b"}));
  // Beta and alpha share sort order 1, and a byte-wise comparison would put the capital B first.
  std::vector<std::string> tags;
  for (const auto& tag : data->tags) tags.push_back(tag.name);
  // Sort order, then name in the column's case-insensitive collation.
  EXPECT_EQ(tags, (std::vector<std::string>{"zed", "alpha", "Beta"}));
  EXPECT_TRUE(data->migration.imported_legacy_data);
  EXPECT_EQ(data->migration.legacy_source, "/old");
  EXPECT_EQ(data->migration.imported_at, std::nullopt);
}

TEST_F(LoadAppData, ALargeLoadReadsEveryToDosListsAndOrder) {
  // Enough to-dos for the stored lists to be read on several threads; storage order is the reverse
  // of load order, and every seventh to-do holds steps that do not read.
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
         INSERT INTO todos(id,title,is_done,created_at,reminder_fired,notes,sort_order,priority,category_id,steps_json,
                           completion_time_changes_json)
         SELECT 't' || i, 'x', 0, 'c', 0, '', 3000 - i, 0, 'c1',
                CASE WHEN i % 7 = 0 THEN '[{"id":1}]' ELSE '[{"id":"s' || i || '","title":"x"}]' END,
                '[{"completedAt":"a","changedAt":"' || i || '"}]'
         FROM n)");
  auto data = load_app_data(*store_);
  ASSERT_OK(data);
  // Has to stop the test on a mismatch, since the loop derives the expected id from the position.
  ASSERT_EQ(data->todos.size(), 3000u);
  for (std::size_t k = 0; k < data->todos.size(); ++k) {
    const auto& todo = data->todos[k];
    // Row i has sort order 3000 - i, so t3000 comes first: position 0 expects i = 3000 and
    // position 2999 expects i = 1.
    const int i = 3000 - static_cast<int>(k);
    ASSERT_EQ(todo.id, "t" + std::to_string(i));
    // These steps have a numeric id and no title. Such a list comes back empty without failing the
    // load, and the completion changes of the same to-do must still be read.
    if (i % 7 == 0) {
      ASSERT_TRUE(todo.steps.empty()) << todo.id;
    } else {
      ASSERT_EQ(todo.steps.size(), 1u) << todo.id;
      // The row number is written into both lists, so a result stored under the wrong to-do by one
      // of the threads would not match.
      ASSERT_EQ(todo.steps[0].id, "s" + std::to_string(i));
    }
    ASSERT_EQ(todo.completion_time_changes.size(), 1u) << todo.id;
    ASSERT_EQ(todo.completion_time_changes[0].changed_at, std::to_string(i));
  }
}

}  // namespace
}  // namespace velmora::storage::load::testing
