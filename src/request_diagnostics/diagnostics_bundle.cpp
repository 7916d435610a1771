/*
 * Builds the support report as JSON from a loaded snapshot and facts the caller has gathered, and
 * names the file it goes into. Nothing is read from disk here: the snapshot is reduced to counts
 * and three chosen settings, while the facts are copied in as given. Keys keep the order they are
 * written in, because the report uses ordered JSON.
 */
#include "request_diagnostics/diagnostics_bundle.hpp"

#include <algorithm>
#include <cstdio>

#include "manifest/manifest.hpp"
#include "storage/database/file_copy.hpp"

namespace velmora::request_diagnostics {
namespace {

using nlohmann::ordered_json;
using storage::snapshot::AppSnapshot;

constexpr std::int64_t kNoteKind = 0;

template <class Records, class Predicate>
std::size_t count_where(const Records& records, Predicate predicate) {
  return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), predicate));
}

ordered_json counts(const AppSnapshot& s) {
  const auto is_note = [](const auto& c) { return c.kind == kNoteKind; };
  return ordered_json{
      {"todos", s.todos.size()},
      {"openTodos", count_where(s.todos, [](const auto& t) { return !t.is_done && !t.deleted_at; })},
      {"completedTodos", count_where(s.todos, [](const auto& t) { return t.is_done && !t.deleted_at; })},
      {"trashedTodos", count_where(s.todos, [](const auto& t) { return t.deleted_at.has_value(); })},
      {"notes", count_where(s.categories, is_note)},
      {"archivedNotes", count_where(s.categories, [&](const auto& c) { return is_note(c) && c.is_archived; })},
      {"tags", s.tags.size()},
      {"templates", s.templates.size()},
      {"quickAddPresets", s.quick_add_presets.size()},
      {"savedFilters", s.saved_filters.size()},
      {"advancedReminders", s.advanced_reminders.size()}};
}

// A missing key and settings that are not an object both give null, so the report keeps the same
// keys whatever the snapshot holds.
ordered_json setting(const nlohmann::json& settings, const char* key) {
  if (!settings.is_object()) return nullptr;
  const auto found = settings.find(key);
  return found == settings.end() ? ordered_json(nullptr) : ordered_json(*found);
}

}  // namespace

ordered_json diagnostics_bundle(const AppSnapshot& snapshot, const BundleFacts& facts) {
  ordered_json events = ordered_json::array();
  for (const auto& entry : facts.recent_events) {
    events.push_back(ordered_json{{"at", entry.at}, {"event", entry.event}, {"context", ordered_json(entry.context)}});
  }
  // The `privacy` entry tells the reader that no to-do titles, details, steps, tag names or note
  // text are included. A new field carrying such text would make that sentence false.
  return ordered_json{
      {"generatedAt", facts.generated_at},
      {"appVersion", std::string(manifest::kVersion)},
      {"schemaVersion", snapshot.schema_version},
      {"platform", "macos"},
      {"architecture", "x86_64"},
      {"counts", counts(snapshot)},
      {"backups", facts.automatic_backups},
      {"databaseBytes", facts.database_bytes},
      {"settings", ordered_json{{"themeId", setting(snapshot.settings, "themeId")},
                                {"backupSchedule", setting(snapshot.settings, "backupSchedule")},
                                {"autoCollapse", setting(snapshot.settings, "isAutoSideCollapseEnabled")}}},
      {"recentEvents", std::move(events)},
      {"privacy", "此报告不包含待办标题、详情、步骤、标签名称或便签正文"}};
}

std::string diagnostics_bundle_file_name(std::chrono::system_clock::time_point at) {
  // The remainder is negative for a time before 1970, and adding 1000 brings it back into 0 to
  // 999: -250 becomes 750. Padding to three digits turns 7 into "-007", so names within one second
  // still sort by time.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, "-%03d", static_cast<int>(ms < 0 ? ms + 1000 : ms));
  return "velmora-diagnostics-" + storage::local_time_stamp(at) + fraction + ".json";
}

}  // namespace velmora::request_diagnostics
