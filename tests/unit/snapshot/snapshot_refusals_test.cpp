// Documents the snapshot reader refuses, with the reason it gives: where the problem is and the
// JSON reader's description of what was expected and found. A value of the wrong kind anywhere is
// a refusal, never a crash.
#include <gtest/gtest.h>

#include "commands/arguments.hpp"
#include "storage/snapshot/record_readers.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace velmora::storage::snapshot {
namespace {

// Feeds JSON documents to the snapshot readers and checks the exact reason for each refusal. A
// table drives the whole-document reader, and a second list holds extreme but valid values that
// must be accepted, which pins each limit from both sides. The last two tests reach the same kind
// of reason by other routes: through a command argument, which adds a prefix, and through the
// category list reader, whose paths start at an index.
struct Refusal {
  const char* document;
  // The complete expected error: the path to the value, when it lies below the top level, then the
  // description.
  const char* reason;
};

const Refusal kRefusals[] = {
    {R"("x")", R"(invalid type: string "x", expected struct AppSnapshot)"},
    {"null", "invalid type: null, expected struct AppSnapshot"},
    {"[]", "invalid type: sequence, expected struct AppSnapshot"},
    {R"(["x"])", "invalid type: sequence, expected struct AppSnapshot"},
    {"[0,1,2,3,4,5,6,7,8,9,null,{},1]", "invalid type: sequence, expected struct AppSnapshot"},
    {R"({"todos":null})", "todos: invalid type: null, expected a sequence"},
    {R"({"todos":{}})", "todos: invalid type: map, expected a sequence"},
    {R"({"schemaVersion":10.0})", "schemaVersion: invalid type: floating point `10.0`, expected i64"},
    {R"({"schemaVersion":"10"})", R"(schemaVersion: invalid type: string "10", expected i64)"},
    {R"({"todos":[{"priority":1.5}]})", "todos[0].priority: invalid type: floating point `1.5`, expected i64"},
    {R"({"todos":[{},{"progressPercent":256}]})", "todos[1].progressPercent: invalid value: integer `256`, expected u8"},
    {R"({"todos":[{"progressPercent":-1}]})", "todos[0].progressPercent: invalid value: integer `-1`, expected u8"},
    {R"({"todos":[{"repeatAheadCount":4294967296}]})",
     "todos[0].repeatAheadCount: invalid value: integer `4294967296`, expected u32"},
    {R"({"todos":[{"repeatAheadCount":-1}]})", "todos[0].repeatAheadCount: invalid value: integer `-1`, expected u32"},
    {R"({"todos":[{"sortOrder":9223372036854775808}]})",
     "todos[0].sortOrder: invalid value: integer `9223372036854775808`, expected i64"},
    {R"({"todos":[{"pinOrder":1e20}]})", "todos[0].pinOrder: invalid type: floating point `1e20`, expected i64"},
    {R"({"todos":[{"notes":null}]})", "todos[0].notes: invalid type: null, expected a string"},
    {R"({"todos":[{"categoryId":7}]})", "todos[0].categoryId: invalid type: integer `7`, expected a string"},
    {R"({"todos":[{"isDone":null}]})", "todos[0].isDone: invalid type: null, expected a boolean"},
    {R"({"todos":[{"isDone":1}]})", "todos[0].isDone: invalid type: integer `1`, expected a boolean"},
    {R"({"todos":[{"dueDate":false}]})", "todos[0].dueDate: invalid type: boolean `false`, expected a string"},
    {R"({"todos":[{"tagIds":null}]})", "todos[0].tagIds: invalid type: null, expected a sequence"},
    {R"({"todos":[{"tagIds":["a",5]}]})", "todos[0].tagIds[1]: invalid type: integer `5`, expected a string"},
    {R"({"todos":[{"titleReferences":{}}]})", "todos[0].titleReferences: invalid type: map, expected a sequence"},
    {R"({"todos":[{"steps":null}]})", "todos[0].steps: invalid type: null, expected a sequence"},
    {R"({"todos":[{"steps":[[]]}]})", "todos[0].steps[0]: invalid type: sequence, expected struct TodoStep"},
    {R"({"todos":[{"steps":[{},1]}]})", "todos[0].steps[1]: invalid type: integer `1`, expected struct TodoStep"},
    {R"({"todos":[{"steps":[{"title":5}]}]})", "todos[0].steps[0].title: invalid type: integer `5`, expected a string"},
    {R"({"todos":[{"steps":[{"dueDate":1}]}]})", "todos[0].steps[0].dueDate: invalid type: integer `1`, expected a string"},
    {R"({"todos":[{"completionTimeChanges":null}]})",
     "todos[0].completionTimeChanges: invalid type: null, expected a sequence"},
    {R"({"todos":[{"completionTimeChanges":[{"completedAt":null}]}]})",
     "todos[0].completionTimeChanges[0].completedAt: invalid type: null, expected a string"},
    {R"({"todos":["x"]})", R"(todos[0]: invalid type: string "x", expected struct TodoRecord)"},
    {R"({"todos":[[0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2]]})",
     "todos[0]: invalid length 33, expected fewer elements in array"},
    {R"({"todos":[[5]]})", "todos[0].id: invalid type: integer `5`, expected a string"},
    {R"({"categories":[{"floatWidth":null}]})", "categories[0].floatWidth: invalid type: null, expected f64"},
    {R"({"categories":[{"floatLeft":"1"}]})", R"(categories[0].floatLeft: invalid type: string "1", expected f64)"},
    {R"({"categories":[{"kind":0.5}]})", "categories[0].kind: invalid type: floating point `0.5`, expected i64"},
    {R"({"categories":[{"kind":null}]})", "categories[0].kind: invalid type: null, expected i64"},
    {R"({"categories":[{"archivedFromIndex":1.5}]})",
     "categories[0].archivedFromIndex: invalid type: floating point `1.5`, expected i64"},
    {R"({"notes":[{"sortOrder":true}]})", "notes[0].sortOrder: invalid type: boolean `true`, expected i64"},
    {R"({"tags":[{"color":null}]})", "tags[0].color: invalid type: null, expected a string"},
    {R"({"templates":[{"dueOffsetDays":"1"}]})", R"(templates[0].dueOffsetDays: invalid type: string "1", expected i64)"},
    {R"({"templates":[{"steps":[[]]}]})", "templates[0].steps[0]: invalid type: sequence, expected struct TodoStep"},
    {R"({"quickAddPresets":[{"reminderTime":930}]})",
     "quickAddPresets[0].reminderTime: invalid type: integer `930`, expected a string"},
    {R"({"savedFilters":[{"priorities":[1.5]}]})",
     "savedFilters[0].priorities[0]: invalid type: floating point `1.5`, expected i64"},
    {R"({"savedFilters":[{"priorities":["2"]}]})",
     R"(savedFilters[0].priorities[0]: invalid type: string "2", expected i64)"},
    {R"({"savedFilters":[{"scope":null}]})", "savedFilters[0].scope: invalid type: null, expected a string"},
    {R"({"advancedReminders":[{"repeatRemaining":true}]})",
     "advancedReminders[0].repeatRemaining: invalid type: boolean `true`, expected i64"},
    {R"({"advancedReminders":[{"cycleMode":1}]})",
     "advancedReminders[0].cycleMode: invalid type: integer `1`, expected a string"},
    {R"({"migration":"x"})", R"(migration: invalid type: string "x", expected struct MigrationInfo)"},
    {R"({"migration":null})", "migration: invalid type: null, expected struct MigrationInfo"},
    {R"({"migration":{"importedLegacyData":null}})",
     "migration.importedLegacyData: invalid type: null, expected a boolean"},
    {R"({"migration":{"legacySource":1}})", "migration.legacySource: invalid type: integer `1`, expected a string"},
};

TEST(SnapshotRefusals, EachDocumentIsRefusedWithItsReason) {
  for (const auto& [document, reason] : kRefusals) {
    // Each document is well-formed JSON, so the refusal comes from the snapshot reader and not
    // from the parser.
    const auto read = deserialize_app_snapshot(Json::parse(document));
    // Ends the test if a document is accepted, because there would be no error to read on the next
    // line. A wrong reason only records a failure and the loop goes on.
    ASSERT_FALSE(read.has_value()) << document;
    EXPECT_EQ(read.error(), reason) << document;
  }
}

TEST(SnapshotRefusals, ValuesOfTheRightKindAtTheEdgesRead) {
  // 255, 4294967295 and -9223372036854775808 are the last values that fit u8, u32 and i64; one
  // step above the first two is refused in the table. Null is accepted for repeatAheadCount,
  // completedAt and archivedFromIndex, though fields such as notes or floatWidth refuse it. The
  // rows for privacy, settings and calendarRule show an array, a string and a boolean being taken
  // without complaint.
  for (const char* document : {
           R"({"todos":[{"progressPercent":255,"repeatAheadCount":4294967295,"sortOrder":-9223372036854775808}]})",
           R"({"todos":[{"progressPercent":100,"repeatAheadCount":null,"completedAt":null}]})",
           R"({"categories":[{"floatWidth":1e308,"floatLeft":-0.5,"archivedFromIndex":null}]})",
           R"({"privacy":[1,2],"settings":"any","schemaVersion":-3})",
           R"({"advancedReminders":[{"calendarRule":false}]})",
       }) {
    const auto read = deserialize_app_snapshot(Json::parse(document));
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // successful read.
    EXPECT_TRUE(read.has_value()) << document << ": " << read.error();
  }
}

TEST(SnapshotRefusals, SaveSnapshotArgumentWrapsTheReason) {
  // save_snapshot reads its argument with the document reader; the command layer names the
  // command and the argument in front of the bare reason.
  const commands::arg::Record<AppSnapshot> spec{"snapshot", &deserialize_app_snapshot};
  // The document sits under the key that the spec names; the value below that key is what the
  // reader receives.
  const commands::Payload payload = Json::parse(R"({"snapshot":{"todos":[{"priority":1.5}]}})");
  // An empty window and a default handle are enough, as the result checked here depends on the
  // command name and the payload.
  const std::optional<commands::CallingWindow> window;
  const commands::AppHandle app;
  const commands::ArgumentContext ctx{"save_snapshot", payload, window, app};
  const auto read = spec.read(ctx);
  ASSERT_FALSE(read.has_value());
  // The part after the second colon is the same reason the table expects for a priority of 1.5, so
  // the wrapper adds text in front without changing the path.
  EXPECT_EQ(read.error(),
            "invalid args `snapshot` for command `save_snapshot`: todos[0].priority: invalid type: floating point "
            "`1.5`, expected i64");
}

TEST(SnapshotRefusals, CategoryListReaderNamesThePosition) {
  // The empty first object is accepted, because missing fields are no error, so the failure falls
  // on index 1. With no enclosing field to name, the path begins with the bracket: [1].kind rather
  // than categories[1].kind.
  const auto read = deserialize_category_records(Json::parse(R"([{},{"kind":"note"}])"));
  ASSERT_FALSE(read.has_value());
  // The index is the only clue to which record of the list is at fault, so it has to be part of
  // the text.
  EXPECT_EQ(read.error(), R"([1].kind: invalid type: string "note", expected i64)");
}

}  // namespace
}  // namespace velmora::storage::snapshot
