// Round trips of the snapshot document: a canonical document that uses every field reads and
// writes back byte for byte, in text and as an ordered tree; documents in other shapes are written
// in the canonical key order with the documented skip rules and defaults.
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "storage/snapshot/record_readers.hpp"
#include "storage/snapshot/record_writers.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace velmora::storage::snapshot {
namespace {

// Opens in binary mode so line ends arrive untouched; the byte comparisons below depend on that. A
// file that cannot be opened gives an empty string, which Json::parse in read() then rejects by
// throwing.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(SNAPSHOT_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Text that is not JSON throws from Json::parse, while JSON the reader refuses is reported with
// its reason and replaced by a default document, so the calling test goes on and may report
// further mismatches. The streamed error() is evaluated only when the expectation fails, so a good
// result is not asked for its error.
AppSnapshot read(const std::string& text) {
  auto snapshot = deserialize_app_snapshot(Json::parse(text));
  EXPECT_TRUE(snapshot.has_value()) << snapshot.error();
  return snapshot ? *snapshot : AppSnapshot{};
}

std::string round_trip(const std::string& text) { return serialize_app_snapshot(read(text)); }

// OrderedJson keeps members in the order they were added, so the result is the written key order.
// A plain Json would hand the keys back sorted and hide an order mistake.
std::vector<std::string> keys_of(const OrderedJson& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Lower-case hex only, with 4 as the version digit and 8, 9, a or b opening the fourth group,
// which is the shape of a random UUID.
const std::regex kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
// The fraction may be absent but otherwise has exactly 3, 6 or 9 digits, and the zone is spelled
// +00:00. So 10:00:00.123+00:00 passes, while 10:00:00.12+00:00 and a closing Z do not.
const std::regex kUtcNow(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.(\d{3}|\d{6}|\d{9}))?\+00:00$)");

TEST(SnapshotRoundTrip, FullDocumentIsByteIdenticalAsTextAndTree) {
  const std::string canonical = fixture("full_snapshot.json");
  const AppSnapshot snapshot = read(canonical);
  // The direct text writer and the tree writer are held to the same bytes. Both are compact, so
  // the fixture must have no spacing between members and no newline at its end.
  EXPECT_EQ(serialize_app_snapshot(snapshot), canonical);
  EXPECT_EQ(app_snapshot_to_json(snapshot).dump(), canonical);
  // Reading the written text again gives the same values (nothing drifts on a second pass).
  EXPECT_EQ(read(serialize_app_snapshot(snapshot)), snapshot);
}

TEST(SnapshotRoundTrip, FullDocumentFieldsLandInTheirPlaces) {
  const AppSnapshot s = read(fixture("full_snapshot.json"));
  // The fatal check comes first because the lines below index into the list.
  ASSERT_EQ(s.todos.size(), 2u);
  const TodoRecord& t = s.todos[0];
  EXPECT_EQ(t.progress_percent, 100);
  // The two ends of the signed 64-bit range show that integers do not pass through a double:
  // 9223372036854775807 would be rounded up to 9223372036854775808 there.
  EXPECT_EQ(t.sort_order, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(t.pin_order, std::numeric_limits<std::int64_t>::max());
  // This is 2^32 - 1, the largest unsigned 32-bit value; a signed 32-bit field could not hold it.
  EXPECT_EQ(t.repeat_ahead_count, 4294967295u);
  EXPECT_EQ(t.list_id, "__default__");
  ASSERT_EQ(t.steps.size(), 2u);
  EXPECT_EQ(t.steps[0].extras.size(), 3u);
  // Step members outside the known set are kept in extras, even when their value is null. at()
  // throws for an absent key, so this tells a kept null from a dropped member.
  EXPECT_TRUE(t.steps[0].extras.at("parentStepId").is_null());
  EXPECT_EQ(t.completion_time_changes[1].previous_completed_at, std::nullopt);
  const CategoryRecord& note = s.categories[1];
  EXPECT_EQ(note.float_left, 12.5);
  EXPECT_EQ(note.archived_from_index, -2);
  EXPECT_EQ(s.quick_add_presets[0].due_offset_days, std::nullopt);
  EXPECT_EQ(s.advanced_reminders[0].calendar_rule->at("kind"), "weekly");
  EXPECT_EQ(s.migration.legacy_source, "/home/u/old");
}

TEST(SnapshotRoundTrip, EmptyObjectReadsAsTheDefaultDocument) {
  const AppSnapshot s = read("{}");
  EXPECT_EQ(s, AppSnapshot{});
  // Empty lists, null settings and the three migration members are all written out, while privacy,
  // which has no value here, is absent from the text.
  EXPECT_EQ(serialize_app_snapshot(s),
            R"({"schemaVersion":0,"todos":[],"notes":[],"categories":[],"tags":[],"templates":[],)"
            R"("quickAddPresets":[],"savedFilters":[],"advancedReminders":[],"settings":null,)"
            R"("migration":{"importedLegacyData":false,"legacySource":null,"importedAt":null}})");
}

TEST(SnapshotRoundTrip, NullPrivacyUnknownMembersAndSettingsOrder) {
  // privacy null is none and is left out; unknown members vanish; free JSON comes back sorted.
  EXPECT_EQ(round_trip(R"({"zzz":1,"privacy":null,"settings":{"b":{"y":1,"x":2},"a":[3]}})"),
            R"({"schemaVersion":0,"todos":[],"notes":[],"categories":[],"tags":[],"templates":[],)"
            R"("quickAddPresets":[],"savedFilters":[],"advancedReminders":[],"settings":{"a":[3],"b":{"x":2,"y":1}},)"
            R"("migration":{"importedLegacyData":false,"legacySource":null,"importedAt":null}})");
}

// A large document's to-dos are written in slices and joined: the text must still be the tree's,
// whatever the number of to-dos against the slice size.
TEST(SnapshotRoundTrip, LargeDocumentsAreWrittenAsTheirTree) {
  const AppSnapshot full = read(fixture("full_snapshot.json"));
  // 1024 and 1025 sit on either side of a power of two, 511 is one short of one, and 5000 is far
  // above them, so both even and uneven last slices are likely to be met. The tree writer supplies
  // the expected text.
  for (const std::size_t count : {511u, 1024u, 1025u, 5000u}) {
    SCOPED_TRACE(count);
    AppSnapshot s = full;
    s.todos.clear();
    for (std::size_t i = 0; i < count; ++i) {
      // Cycling through the fixture's to-dos mixes records of different content.
      TodoRecord t = full.todos[i % full.todos.size()];
      // A distinct id for every to-do makes one that is lost, doubled or moved at a join show up
      // in the text.
      t.id = "t" + std::to_string(i);
      s.todos.push_back(std::move(t));
    }
    EXPECT_EQ(serialize_app_snapshot(s), app_snapshot_to_json(s).dump());
  }
}

TEST(SnapshotRoundTrip, TodoWithOnlyATitle) {
  // followUpIntervalMinutes is accepted on reading but is not among the keys written below.
  const AppSnapshot s = read(R"({"todos":[{"title":"买菜","followUpIntervalMinutes":30}]})");
  const TodoRecord& t = s.todos.at(0);
  // A missing id and creation time are filled in while reading and differ from run to run, so only
  // their form can be checked. updatedAt is not filled in and stays without a value.
  EXPECT_TRUE(std::regex_match(t.id, kUuid)) << t.id;
  EXPECT_TRUE(std::regex_match(t.created_at, kUtcNow)) << t.created_at;
  EXPECT_EQ(t.updated_at, std::nullopt);
  const OrderedJson written = record_to_json(t);
  // These 28 keys are written even when they hold defaults. The remaining four of the 32 are
  // listId, scheduleHasTime, repeatOccurrenceEdited and titleReferences, which the skip rules
  // leave out.
  EXPECT_EQ(keys_of(written),
            (std::vector<std::string>{"id", "title", "isDone", "progressPercent", "createdAt", "completedAt", "updatedAt",
                                      "completionTimeChanges", "dueDate", "dueEndDate", "remindAt", "reminderFired",
                                      "reminderAcknowledgedAt", "notes", "sortOrder", "priority", "categoryId",
                                      "tagIds", "repeatRule", "repeatAheadCount", "repeatContentVersion",
                                      "repeatSeriesId", "repeatParentId", "repeatOccurrenceDate", "steps",
                                      "deletedAt", "isPinned", "pinOrder"}));
}

TEST(SnapshotRoundTrip, TodoWritesAll32KeysWhenTheSkippedOnesHoldValues) {
  const AppSnapshot s = read(fixture("full_snapshot.json"));
  const auto keys = keys_of(record_to_json(s.todos[0]));
  EXPECT_EQ(keys.size(), 32u);
  EXPECT_TRUE(std::equal(keys.begin(), keys.end(), todo_record_field().begin(), todo_record_field().end()));
}

TEST(SnapshotRoundTrip, SkipRulesOfTheTodo) {
  // listId null and missing both give no list; false flags that are written only when true vanish.
  for (const char* todo : {R"({"id":"a","createdAt":"c","listId":null,"scheduleHasTime":false,"titleReferences":[]})",
                           R"({"id":"a","createdAt":"c","repeatOccurrenceEdited":false})"}) {
    const auto t = deserialize_todo_record(Json::parse(todo));
    ASSERT_TRUE(t) << t.error();
    const auto written = record_to_json(*t);
    for (const char* key : {"listId", "scheduleHasTime", "repeatOccurrenceEdited", "titleReferences"}) {
      EXPECT_FALSE(written.contains(key)) << todo << " " << key;
    }
  }
}

TEST(SnapshotRoundTrip, StepKeepsExtrasFirstAndSorted) {
  const auto t = deserialize_todo_record(
      Json::parse(R"({"id":"a","createdAt":"c","steps":[{"title":"x","zeta":5,"alpha":[1,{"b":1,"a":2}]}]})"));
  ASSERT_TRUE(t) << t.error();
  // Extras lead in sorted order, with nested objects sorted as well, and the known keys follow in
  // their fixed order. The step came without an id and keeps an empty one, whereas a to-do without
  // an id is given a UUID.
  EXPECT_EQ(serialize_todo_step(t->steps),
            R"([{"alpha":[1,{"a":2,"b":1}],"zeta":5,"id":"","title":"x","isDone":false,"notes":"","priority":0,)"
            R"("dueDate":null,"remindAt":null,"reminderFired":false}])");
  // One function writes text directly and the other builds a tree; their output must stay the
  // same.
  EXPECT_EQ(serialize_todo_steps(t->steps).dump(), serialize_todo_step(t->steps));
}

TEST(SnapshotRoundTrip, CategoryDefaultsAndRealNumbers) {
  const auto only_title = deserialize_category_record(Json::parse(R"({"title":"清单"})"));
  ASSERT_TRUE(only_title) << only_title.error();
  EXPECT_EQ(only_title->kind, 1);
  // Equal texts mean that both times come from one moment; two separate clock readings could
  // differ in the fraction.
  EXPECT_EQ(only_title->created_at, only_title->updated_at);
  EXPECT_TRUE(std::regex_match(only_title->created_at, kUtcNow));
  const auto keys = keys_of(record_to_json(*only_title));
  // An empty titleReferences is left out, so it is not part of the 22.
  EXPECT_EQ(keys.size(), 22u);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "titleReferences"), 0);

  const auto floating = deserialize_category_record(
      Json::parse(R"({"id":"c","createdAt":"a","updatedAt":"a","floatLeft":12,"floatTop":null,"floatWidth":300})"));
  ASSERT_TRUE(floating);
  const std::string text = record_to_json(*floating).dump();
  // Whole numbers become reals on reading, so 12 is written as 12.0. An explicit null stays null,
  // but the missing floatHeight takes its default of 340.0.
  EXPECT_NE(text.find(R"("floatLeft":12.0,"floatTop":null,"floatWidth":300.0,"floatHeight":340.0)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("archivedFromIndex":null)"), std::string::npos);
}

TEST(SnapshotRoundTrip, LegacyNoteTimes) {
  const auto bare = deserialize_note_record(Json::parse("{}"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->created_at, bare->updated_at);
  EXPECT_TRUE(std::regex_match(bare->updated_at, kUtcNow));
  // With only createdAt given, updatedAt still comes from the clock and is not copied from the
  // creation time.
  const auto created = deserialize_note_record(Json::parse(R"({"createdAt":"2020-01-01"})"));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->created_at, "2020-01-01");
  EXPECT_TRUE(std::regex_match(created->updated_at, kUtcNow));
}

TEST(SnapshotRoundTrip, DefaultsOfTagsTemplatesPresetsFiltersAndReminders) {
  const AppSnapshot s = read(
      R"({"tags":[{"name":"t"},{"color":"blue"}],"templates":[{}],"quickAddPresets":[{},{"dueOffsetDays":null}],)"
      R"("savedFilters":[{"name":"f"}],"advancedReminders":[{"calendarRule":null},{"cycleMode":"interval","calendarRule":[]}]})");
  EXPECT_EQ(s.tags[0].color, "#E8734A");
  EXPECT_EQ(s.tags[1].color, "blue");
  EXPECT_EQ(s.templates[0].due_offset_days, std::nullopt);
  // A preset tells a missing dueOffsetDays, which means 0, from an explicit null, which means
  // none. A template without the key has none. The writer has to keep 0 and null apart as well, or
  // the difference would be lost on the next read.
  EXPECT_EQ(s.quick_add_presets[0].due_offset_days, 0);
  EXPECT_EQ(s.quick_add_presets[1].due_offset_days, std::nullopt);
  EXPECT_NE(record_to_json(s.quick_add_presets[0]).dump().find(R"("dueOffsetDays":0,)"), std::string::npos);
  EXPECT_NE(record_to_json(s.quick_add_presets[1]).dump().find(R"("dueOffsetDays":null,)"), std::string::npos);

  const SavedFilter& f = s.saved_filters[0];
  EXPECT_EQ(f.scope, "today");
  EXPECT_EQ(f.list_filter, "open");
  EXPECT_EQ(f.reminder, "all");
  EXPECT_TRUE(f.tag_ids.empty() && f.priorities.empty());
  EXPECT_EQ(f.created_at, f.updated_at);
  EXPECT_TRUE(std::regex_match(f.id, kUuid));

  const AdvancedReminder& bare = s.advanced_reminders[0];
  // The reminder time, creation time and update time of a bare reminder are all filled from the
  // same moment.
  EXPECT_EQ(bare.remind_at, bare.created_at);
  EXPECT_EQ(bare.created_at, bare.updated_at);
  EXPECT_EQ(bare.kind, "custom");
  EXPECT_EQ(bare.status, "scheduled");
  // A null calendarRule counts as absent, so the bare reminder has 15 keys. The second one holds a
  // cycleMode and a calendarRule, and those two make it 17; an empty array is a value here and is
  // written.
  EXPECT_EQ(keys_of(record_to_json(bare)).size(), 15u);
  EXPECT_EQ(keys_of(record_to_json(s.advanced_reminders[1])).size(), 17u);
}

TEST(SnapshotRoundTrip, ArrayFormTakesValuesInKeyOrder) {
  // Values are assigned by position and the rest take their defaults: the tag gets an id and a
  // name only. In the to-do, the empty list at index 2 belongs to a key between title and isDone
  // that is left out of a default to-do, so true at index 3 lands in isDone.
  const AppSnapshot s = read(R"({"tags":[["g","名字"]],"todos":[["t","标题",[],true]],"migration":[true]})");
  EXPECT_EQ(s.tags[0].id, "g");
  EXPECT_EQ(s.tags[0].name, "名字");
  EXPECT_EQ(s.tags[0].color, "#E8734A");
  EXPECT_EQ(s.todos[0].title, "标题");
  EXPECT_TRUE(s.todos[0].is_done);
  EXPECT_TRUE(std::regex_match(s.todos[0].created_at, kUtcNow));
  EXPECT_TRUE(s.migration.imported_legacy_data);
  // The writer never produces the array form.
  EXPECT_EQ(record_to_json(s.tags[0]).dump(), R"({"id":"g","name":"名字","color":"#E8734A","sortOrder":0})");
}

TEST(SnapshotRoundTrip, NonFiniteRealsAreWrittenAsNull) {
  CategoryRecord c;
  c.float_width = std::numeric_limits<double>::quiet_NaN();
  c.float_left = std::numeric_limits<double>::infinity();
  AppSnapshot s;
  s.categories.push_back(c);
  const std::string text = serialize_app_snapshot(s);
  // JSON has no notation for NaN or infinity, so both become null and look the same as floatTop,
  // which was never set. Reading this text back cannot tell them apart.
  EXPECT_NE(text.find(R"("floatLeft":null,"floatTop":null,"floatWidth":null,"floatHeight":340.0)"), std::string::npos)
      << text;
  EXPECT_EQ(app_snapshot_to_json(s).dump(), text);
}

TEST(SnapshotRoundTrip, TextThatIsNotUtf8StillWrites) {
  // Stored columns may hold any bytes; the writer replaces what is not UTF-8 instead of failing.
  NoteRecord n;
  // The literal is split because a hex escape takes every hex digit that follows: "\xFFb" would be
  // read as one oversized escape. The byte 0xFF cannot occur in UTF-8.
  n.title = std::string("a\xFF") + "b";
  AppSnapshot s;
  s.notes.push_back(n);
  const std::string text = serialize_app_snapshot(s);
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character; its neighbours a and b are
  // kept.
  EXPECT_NE(text.find("\"title\":\"a\xEF\xBF\xBD" "b\""), std::string::npos);
  EXPECT_TRUE(Json::accept(text));
}

}  // namespace
}  // namespace velmora::storage::snapshot
