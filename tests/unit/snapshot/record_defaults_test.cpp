// Defaults made by the native side: ids, "now" texts and the first-run data.
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "storage/snapshot/record_defaults.hpp"
#include "storage/snapshot/snapshot_document.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::snapshot {
namespace {

// Checks what the native side fills in when a record or a whole snapshot is created without user
// data. The id and time generators are tested alone first, then the default records that carry
// such values, and last the first-run snapshot, which is also written to text, parsed and read
// back to show that nothing is lost.
TEST(RecordDefaults, NewIdsAreDistinctVersion4Uuids) {
  // The fixed 4 opening the third group is the UUID version, and the 8, 9, a or b opening the
  // fourth is its variant.
  const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = new_record_id();
    EXPECT_TRUE(std::regex_match(id, uuid)) << id;
    seen.insert(id);
  }
  // The set drops duplicates, so a repeated id would leave fewer than 200 entries.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(RecordDefaults, UtcTimeTextUsesTheFewestFractionDigitsAndANumericOffset) {
  using namespace std::chrono;
  const system_clock::time_point epoch{};
  // Fractions grow in groups of three digits: 120ms prints as .120, 1us needs six digits and 1ns
  // nine, while whole seconds have none. The last row lies before the epoch.
  const struct {
    nanoseconds after;
    const char* text;
  } cases[] = {
      {0ns, "1970-01-01T00:00:00+00:00"},
      {1500ms, "1970-01-01T00:00:01.500+00:00"},
      {1us, "1970-01-01T00:00:00.000001+00:00"},
      {1ns, "1970-01-01T00:00:00.000000001+00:00"},
      {seconds{1735787045} + 120ms, "2025-01-02T03:04:05.120+00:00"},
      {-1s, "1969-12-31T23:59:59+00:00"},
  };
  for (const auto& c : cases) {
    // The cast is needed because the system clock's tick may be coarser than a nanosecond; on such
    // a clock the 1ns row would be cut to zero.
    EXPECT_EQ(rfc3339_utc(epoch + duration_cast<system_clock::duration>(c.after)), c.text);
  }
}

TEST(RecordDefaults, DefaultRecordsShareOneNowText) {
  const CategoryRecord c = default_category_record();
  // Equal texts show that one clock reading fills both fields, as two readings would usually
  // differ.
  EXPECT_EQ(c.created_at, c.updated_at);
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.float_width, 300.0);
  EXPECT_EQ(c.float_height, 340.0);
  EXPECT_FALSE(c.is_float_pinned);
  const AdvancedReminder r = default_advanced_reminder();
  EXPECT_EQ(r.remind_at, r.created_at);
  EXPECT_EQ(r.created_at, r.updated_at);
  const TodoRecord t = default_todo_record();
  EXPECT_FALSE(t.created_at.empty());
  EXPECT_EQ(t.updated_at, std::nullopt);
  const TagRecord tag = default_tag_color();
  EXPECT_EQ(tag.color, "#E8734A");
  // 32 hex digits and four hyphens.
  EXPECT_EQ(tag.id.size(), 36u);
}

TEST(RecordDefaults, FirstRunData) {
  const AppSnapshot s = default_app_data();
  EXPECT_EQ(s.schema_version, 10);
  // Must stop the test here, because the lines below index both categories.
  ASSERT_EQ(s.categories.size(), 2u);
  EXPECT_EQ(s.categories[0].title, "待办");
  EXPECT_EQ(s.categories[0].kind, 1);
  EXPECT_EQ(s.categories[0].sort_order, 0);
  EXPECT_EQ(s.categories[1].title, "便签");
  EXPECT_EQ(s.categories[1].kind, 0);
  EXPECT_EQ(s.categories[1].sort_order, 1);
  EXPECT_NE(s.categories[0].id, s.categories[1].id);
  ASSERT_EQ(s.notes.size(), 1u);
  EXPECT_EQ(s.notes[0].created_at, s.notes[0].updated_at);
  EXPECT_TRUE(s.todos.empty() && s.tags.empty() && s.templates.empty() && s.advanced_reminders.empty());
  EXPECT_FALSE(s.privacy.has_value());
  EXPECT_EQ(s.migration, MigrationInfo{});

  // Comparing the whole object also catches an extra or missing key. The two ids must be those
  // generated for this snapshot's own category and note.
  EXPECT_EQ(s.settings,
            Json({{"activeCategoryId", s.categories[0].id},
                  {"cloudSyncPlaceholderNoteId", s.notes[0].id},
                  {"boardScope", 0},
                  {"themeId", "warm-order"},
                  {"completedSectionExpanded", true},
                  {"showCompletionToast", false},
                  {"confirmClearCompleted", true},
                  {"isAutoSideCollapseEnabled", true},
                  {"onboardingCompleted", false},
                  {"layoutPresetVersion", 1}}));

  // The first-run data survives its own round trip unchanged.
  const auto again = deserialize_app_snapshot(Json::parse(serialize_app_snapshot(s)));
  ASSERT_OK(again);
  EXPECT_EQ(*again, s);
}

}  // namespace
}  // namespace velmora::storage::snapshot
