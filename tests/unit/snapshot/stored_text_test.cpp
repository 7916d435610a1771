// Stored record text (the steps and completion-change columns, the calendar bounds file): read
// directly from text, so repeated known keys and trailing characters are refused.
#include <gtest/gtest.h>

#include "storage/snapshot/calendar_bounds.hpp"
#include "storage/snapshot/record_reading.hpp"
#include "storage/snapshot/record_writers.hpp"
#include "storage/snapshot/stored_text.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::snapshot {
namespace {

TEST(StoredSteps, RoundTripKeepsExtraKeys) {
  // The extras stand first and in sorted order, as the writer puts them, so the text can come back
  // unchanged.
  const std::string text =
      R"([{"advancedReminders":[{"id":"r"}],"parentStepId":"s0","repeatSeriesId":{"a":1},"id":"s1","title":"步骤",)"
      R"("isDone":true,"notes":"n","priority":3,"dueDate":"2025-01-01","remindAt":null,"reminderFired":false}])";
  const auto steps = deserialize_todo_step(text);
  ASSERT_OK(steps);
  EXPECT_EQ(serialize_todo_step(*steps), text);
  EXPECT_EQ(serialize_todo_step({}), "[]");
}

TEST(StoredSteps, RepeatedExtraKeyKeepsTheLastValueAndNestedRepeatsAreNotSteps) {
  // Only the known keys of the step itself are guarded against repeats. The extra key x takes its
  // last value, 2, and the title inside meta belongs to a nested object, so its repeat is resolved
  // in the same way.
  const auto steps = deserialize_todo_step(R"([{"x":1,"x":2,"meta":{"title":1,"title":2}}])");
  ASSERT_OK(steps);
  EXPECT_EQ(steps->at(0).extras.at("x"), 2);
  EXPECT_EQ(steps->at(0).extras.at("meta"), Json({{"title", 2}}));
}

TEST(StoredSteps, RefusedTexts) {
  // A reason starts with the index of the step. A wrong value adds the field, as in [0].title,
  // while a repeated key is reported against the step as a whole. A text that is not a list has no
  // path at all.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {R"([{"title":"a","title":"b"}])", "[0]: duplicate field `title`"},
      {R"([{"id":"a"},{"isDone":true,"notes":"","isDone":false}])", "[1]: duplicate field `isDone`"},
      {R"([1])", "[0]: invalid type: integer `1`, expected struct TodoStep"},
      {R"({"id":"a"})", "invalid type: map, expected a sequence"},
      {R"([{"title":null}])", "[0].title: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    const auto steps = deserialize_todo_step(c.text);
    ASSERT_FALSE(steps) << c.text;
    EXPECT_EQ(steps.error(), c.reason) << c.text;
  }
  // Not JSON, or something after the array: refused with the parser's words.
  for (const char* text : {"[] x", "[{}]]", "", "[{"}) {
    EXPECT_FALSE(deserialize_todo_step(text)) << text;
  }
  // White space around and inside the array is not trailing text.
  EXPECT_OK(deserialize_todo_step(" [ ] \n"));
}

// Stored lists are read without a tree where they can be; whatever the text, the records (or the
// refusal) are those of the record readers over the parsed tree.
TEST(StoredLists, ReadAsTheRecordReadersReadTheTree) {
  // The list mixes plain steps with escapes, surrogates, raw bytes, unusual numbers, nulls,
  // unknown keys and broken JSON. No outcome is written next to a case; the tree reader decides it
  // below, so a new case needs only its text.
  const char* steps[] = {
      R"([{"id":"s1","title":"第一步","isDone":true,"notes":"","priority":0,"dueDate":null,"remindAt":null,"reminderFired":false}])",
      R"( [ {"title":"a\"b\\c\n\u4e00\ud83d\ude00\/","priority":-12,"dueDate":"2025-01-01"} , {} ] )",
      R"([{"priority":-0},{"priority":123456789012345678},{"priority":1234567890123456789}])",
      R"([{"priority":1.0}])",
      R"([{"priority":01}])",
      R"([{"isDone":null}])",
      R"([{"remindAt":"x","extra":[1,{"b":2}]}])",
      R"([{"title":"\ud800"}])",
      "[{\"title\":\"\xff\"}]",
      R"([{"title":"a"},])",
      R"([{"isDone":truex}])",
      R"([] [])",
  };
  for (const char* text : steps) {
    std::vector<TodoStep> expected;
    const auto tree = Json::parse(text, nullptr, false);
    // With exceptions off, a parse failure gives a discarded value, and the && keeps that from
    // reaching read_records. read_records returns something true when it refuses, hence the
    // negation.
    const bool readable = !tree.is_discarded() && !detail::read_records(tree, expected);
    const auto read = deserialize_todo_step(text);
    // For refused texts only the refusal is compared, not its wording.
    ASSERT_EQ(read.has_value(), readable) << text;
    if (readable) {
      EXPECT_EQ(*read, expected) << text;
    }
  }
  // All of these must be readable, including a missing key, the array form and an unknown key, so
  // the tree is parsed with exceptions on and a refusal ends the test.
  const char* changes[] = {
      R"([{"previousCompletedAt":"a","completedAt":"b","changedAt":"c"}])",
      R"([{"completedAt":"b","changedAt":"c"}])",
      R"([[null,"b","c"]])",
      R"([{"previousCompletedAt":null,"completedAt":"b","changedAt":"c","other":1}])",
  };
  for (const char* text : changes) {
    std::vector<CompletionTimeChange> expected;
    ASSERT_FALSE(detail::read_records(Json::parse(text), expected)) << text;
    const auto read = deserialize_completion_time_changes(text);
    ASSERT_OK(read);
    EXPECT_EQ(*read, expected) << text;
  }
}

TEST(StoredCompletionChanges, RoundTripAndRefusals) {
  const std::string text =
      R"([{"previousCompletedAt":null,"completedAt":"2025-01-01 10:00","changedAt":"2025-01-01 10:05"}])";
  const auto changes = deserialize_completion_time_changes(text);
  ASSERT_OK(changes);
  EXPECT_EQ(serialize_completion_time_change(*changes), text);

  const auto missing = deserialize_completion_time_changes(R"([{"changedAt":"x"}])");
  // Absent keys take defaults that suit their type: null for the optional previous time, empty
  // text for completedAt.
  ASSERT_OK(missing);
  EXPECT_EQ(serialize_completion_time_change(*missing),
            R"([{"previousCompletedAt":null,"completedAt":"","changedAt":"x"}])");

  const auto repeated = deserialize_completion_time_changes(R"([{"completedAt":"a","completedAt":"b"}])");
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error(), "[0]: duplicate field `completedAt`");
}

TEST(StoredJsonList, TitleReferencesAreWrittenCompactWithSortedKeys) {
  // The list may hold any JSON value, not just objects: the plain string is written as it stands.
  EXPECT_EQ(serialize_json_list({Json::parse(R"({"to":2,"from":0,"noteId":"n"})"), Json("x")}),
            R"([{"from":0,"noteId":"n","to":2},"x"])");
  EXPECT_EQ(serialize_json_list({}), "[]");
}

TEST(CalendarBoundsFile, ReadsWritesAndRefuses) {
  // Keys may come in any order and unknown ones are ignored; the writer restores x, y, width,
  // height.
  const auto bounds = deserialize_calendar_bounds_text(R"({"height":600,"x":-10,"extra":true,"y":20,"width":800})");
  ASSERT_OK(bounds);
  EXPECT_EQ(serialize_calendar_bounds(*bounds), R"({"x":-10,"y":20,"width":800,"height":600})");
  // The tree reader also takes the array form. It cannot notice a repeated key, since parsing has
  // already merged it, so the duplicate case below goes through the text reader.
  EXPECT_OK(deserialize_calendar_bounds(Json::parse("[1,2,3,4]")));

  // Position is signed and size unsigned: 2147483648 is one above the i32 maximum and -3 is below
  // the u32 range. A bad value is prefixed with its field, but a missing or repeated field is
  // named in the message itself. The array form needs exactly four numbers.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {R"({"x":1,"y":2,"width":3})", "missing field `height`"},
      {R"({"x":1,"y":2,"width":-3,"height":4})", "width: invalid value: integer `-3`, expected u32"},
      {R"({"x":2147483648,"y":2,"width":3,"height":4})", "x: invalid value: integer `2147483648`, expected i32"},
      {R"({"x":1,"x":1,"y":2,"width":3,"height":4})", "duplicate field `x`"},
      {R"({"x":1.5,"y":2,"width":3,"height":4})", "x: invalid type: floating point `1.5`, expected i32"},
      {"[1,2,3]", "invalid length 3, expected struct CalendarBounds with 4 elements"},
      {"[1,2,3,4,5]", "invalid length 5, expected fewer elements in array"},
      {"7", "invalid type: integer `7`, expected struct CalendarBounds"},
  };
  for (const auto& c : cases) {
    const auto read = deserialize_calendar_bounds_text(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.reason) << c.text;
  }
}

}  // namespace
}  // namespace velmora::storage::snapshot
