// How stored values become record fields: lenient JSON lists, clamped and range-checked integers,
// the one strict JSON column, and values of the wrong storage class failing the whole load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/load/load_app_data.hpp"
#include "storage/load/row_mappers.hpp"
#include "tests/unit/load/load_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::load::testing {
namespace {

using snapshot::Json;

struct TodoCase {
  std::string name;
  Columns columns;
  std::function<void(const snapshot::TodoRecord&)> check;
};

class RowMappers : public LoadTest {};

TEST_F(RowMappers, TodoColumnsAreReadByTheirKinds) {
  const std::vector<TodoCase> cases = {
      {"progress above 99 is 99", {{"progress_percent", "100"}},
       [](const auto& t) { EXPECT_EQ(t.progress_percent, 99); }},
      {"negative progress is 0", {{"progress_percent", "-5"}}, [](const auto& t) { EXPECT_EQ(t.progress_percent, 0); }},
      {"steps that are not JSON are none", {{"steps_json", q("[{")}}, [](const auto& t) { EXPECT_TRUE(t.steps.empty()); }},
      {"a number among steps empties them", {{"steps_json", q(R"([{"id":"s","title":"x"},3])")}},
       [](const auto& t) { EXPECT_TRUE(t.steps.empty()); }},
      {"steps keep unknown keys",
       {{"steps_json", q(R"([{"id":"s","title":"x","isDone":true,"extra":[1]}])")}},
       [](const auto& t) {
         // The size is asserted before indexing, so an emptied list ends this check with a failure
         // instead of reading past the end of the vector.
         ASSERT_EQ(t.steps.size(), 1u);
         EXPECT_TRUE(t.steps[0].is_done);
         // The key "extra" has no field of its own in a step, so it lands in extras with its JSON
         // value intact: the array [1], not its text.
         EXPECT_EQ(t.steps[0].extras.at("extra"), Json::array({1}));
       }},
      {"completion changes are read",
       {{"completion_time_changes_json", q(R"([{"previousCompletedAt":null,"completedAt":"a","changedAt":"b"}])")}},
       [](const auto& t) {
         // An ASSERT inside a lambda returns from the lambda alone. The loop below therefore goes
         // on with the next case after a failure here.
         ASSERT_EQ(t.completion_time_changes.size(), 1u);
         EXPECT_EQ(t.completion_time_changes[0].completed_at, "a");
       }},
      {"a null repeat-ahead count is absent", {{"repeat_ahead_count", "NULL"}},
       [](const auto& t) { EXPECT_EQ(t.repeat_ahead_count, std::nullopt); }},
      {"the largest repeat-ahead count", {{"repeat_ahead_count", "4294967295"}},
       [](const auto& t) { EXPECT_EQ(t.repeat_ahead_count, 4294967295u); }},
      {"title references are any JSON values", {{"title_references_json", q(R"([{"a":1},"x",null])")}},
       [](const auto& t) { EXPECT_EQ(t.title_references, (std::vector<Json>{Json{{"a", 1}}, "x", nullptr})); }},
      {"title references that are not an array are none", {{"title_references_json", q("{}")}},
       [](const auto& t) { EXPECT_TRUE(t.title_references.empty()); }},
      {"optional texts and flags",
       {{"due_date", q("2026-02-03")}, {"is_pinned", "7"}, {"list_id", "NULL"}, {"updated_at", q("u")}},
       [](const auto& t) {
         EXPECT_EQ(t.due_date, "2026-02-03");
         // The stored flag is 7, not 1: a nonzero integer counts as true.
         EXPECT_TRUE(t.is_pinned);
         // SQL NULL becomes an absent value, which is not the same as an empty string.
         EXPECT_EQ(t.list_id, std::nullopt);
         EXPECT_EQ(t.updated_at, "u");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM todos");
    insert_todo("a", c.columns);
    auto data = load_app_data(*store_);
    // The result must hold data before the arrow operator is used on it. A failed load stops the
    // whole test here, so the remaining cases do not run.
    ASSERT_OK(data);
    ASSERT_EQ(data->todos.size(), 1u);
    c.check(data->todos[0]);
  }
}

// The opposite of the tolerant columns: one bad value makes load_app_data return an error and no
// snapshot at all. The two count cases sit just outside the 32-bit range, 4294967296 being one
// more than the largest accepted value and -1 one less than zero. The expected texts contain
// column positions, such as 26 for repeat_ahead_count, so they depend on the order in which the
// load reads its columns.
TEST_F(RowMappers, ValuesOutsideTheirKindFailTheWholeLoadNamingTheColumn) {
  struct Case {
    std::string name;
    std::function<void()> insert;
    // The start of the expected error text, not necessarily all of it. The calendar rule case
    // stops after the index and a comma, which leaves out the JSON reader's own wording.
    std::string message;
  };
  const std::vector<Case> cases = {
      {"repeat-ahead count above u32", [&] { insert_todo("a", {{"repeat_ahead_count", "4294967296"}}); },
       "数据库错误：Integer 4294967296 out of range at index 26"},
      {"negative repeat-ahead count", [&] { insert_todo("a", {{"repeat_ahead_count", "-1"}}); },
       "数据库错误：Integer -1 out of range at index 26"},
      {"text in an integer column", [&] { insert_todo("a", {{"progress_percent", q("x")}}); },
       "数据库错误：Invalid column type Text at index: 29, name: progress_percent"},
      {"a blob as a title", [&] { insert_todo("a", {{"title", "X'00'"}}); },
       "数据库错误：Invalid column type Blob at index: 1, name: title"},
      {"a calendar rule that is not JSON",
       [&] {
         insert_todo("a");
         insert_row("advanced_reminders",
                    {{"id", q("r")}, {"todo_id", q("a")}, {"remind_at", q("x")}, {"kind", q("custom")},
                     {"label", "''"}, {"repeat_remaining", "0"}, {"status", q("scheduled")}, {"created_at", q("c")},
                     {"updated_at", q("u")}, {"calendar_rule", q("{")}},
                    {});
       },
       "数据库错误：Conversion error from type Text at index: 16, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A bad row left from the case before would fail the next load with the wrong message. Both
    // tables are emptied because the last case fills both.
    sql("DELETE FROM advanced_reminders; DELETE FROM todos");
    c.insert();
    auto data = load_app_data(*store_);
    ASSERT_FALSE(data);
    // Only as many bytes as the expected text has are compared. An actual message shorter than
    // that is taken whole and so still fails the comparison.
    EXPECT_EQ(storage_error_message(data.error()).substr(0, c.message.size()), c.message);
  }
}

// Categories and saved filters drop a list as a whole when one element has the wrong type; they do
// not keep the good elements. One load covers three tables, with a bad and a good list side by
// side in two of them, which also shows that a bad list in one row leaves its neighbour alone.
TEST_F(RowMappers, ListColumnsOfTheOtherTablesAreLenient) {
  insert_category("c1", {{"float_left", "12"}, {"float_top", "NULL"}, {"tag_ids_json", q(R"(["a",1])")}});
  insert_category("c2", {{"sort_order", "1"}, {"tag_ids_json", q(R"(["b","a"])")}, {"archived_from_index", "4"}});
  // The columns both filters share. The copies made from it add the id, the priorities and the
  // sort order.
  const Columns filter{{"name", q("f")}, {"scope", q("today")}, {"list_filter", q("open")}, {"tag_ids_json", "'[]'"},
                       {"reminder", q("all")}, {"created_at", q("c")}, {"updated_at", q("u")}};
  Columns f1 = filter, f2 = filter;
  // In the first filter 2.5 is a number but not an integer, so the 1 before it is lost too. The
  // second filter has integers only and keeps them.
  f1["id"] = q("f1"), f1["priorities_json"] = q("[1,2.5]"), f1["sort_order"] = "0";
  f2["id"] = q("f2"), f2["priorities_json"] = q("[0,3]"), f2["sort_order"] = "1";
  insert_row("saved_filters", f1, {});
  insert_row("saved_filters", f2, {});
  insert_row("advanced_reminders",
             {{"id", q("r")}, {"todo_id", q("t")}, {"remind_at", q("x")}, {"kind", q("custom")}, {"label", "''"},
              {"repeat_remaining", "0"}, {"status", q("scheduled")}, {"created_at", q("c")}, {"updated_at", q("u")},
              {"calendar_rule", q(R"({"every":2})")}},
             {});

  auto data = load_app_data(*store_);
  ASSERT_OK(data);
  ASSERT_EQ(data->categories.size(), 2u);
  // Stored as 12 and read as the floating-point 12.0, while the NULL beside it stays absent and
  // does not become 0.
  EXPECT_EQ(data->categories[0].float_left, 12.0);
  EXPECT_EQ(data->categories[0].float_top, std::nullopt);
  EXPECT_TRUE(data->categories[0].tag_ids.empty());
  // The tags come back in stored order, b before a, without sorting.
  EXPECT_EQ(data->categories[1].tag_ids, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(data->categories[1].archived_from_index, 4);
  ASSERT_EQ(data->saved_filters.size(), 2u);
  EXPECT_TRUE(data->saved_filters[0].priorities.empty());
  EXPECT_EQ(data->saved_filters[1].priorities, (std::vector<std::int64_t>{0, 3}));
  ASSERT_EQ(data->advanced_reminders.size(), 1u);
  // Well-formed JSON in the strict column arrives as a parsed object, so it can be compared as
  // JSON and not as text.
  EXPECT_EQ(data->advanced_reminders[0].calendar_rule, (Json{{"every", 2}}));
}

}  // namespace
}  // namespace velmora::storage::load::testing
