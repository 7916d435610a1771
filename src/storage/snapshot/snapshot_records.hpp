// The records of the user-data snapshot: the whole document of one account (`AppSnapshot`) and
// every record it holds, as plain values.
//
// Member initialisers are the plain defaults a reader gives an absent key; the defaults that need
// a new id or the current time are made by the reader (record_defaults.hpp). Free JSON is held as
// nlohmann::json, whose objects keep their members in ascending byte order of the key, so free
// JSON is always written back with sorted members.
//
// Plain values: no state, no locks; copy and move freely between threads.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::storage::snapshot {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

struct CompletionTimeChange {
  std::optional<std::string> previous_completed_at;
  std::string completed_at;
  std::string changed_at;
  friend bool operator==(const CompletionTimeChange&, const CompletionTimeChange&) = default;
};

// One subtask. The eight known keys are fields; every other key of the step object is kept in
// `extras` (ascending key order) and written back before the known keys.
struct TodoStep {
  std::string id;
  std::string title;
  bool is_done = false;
  std::string notes;
  std::int64_t priority = 0;
  std::optional<std::string> due_date;
  std::optional<std::string> remind_at;
  bool reminder_fired = false;
  std::map<std::string, Json> extras;
  friend bool operator==(const TodoStep&, const TodoStep&) = default;
};

struct TodoRecord {
  std::string id;
  std::string title;
  std::vector<Json> title_references;
  bool is_done = false;
  std::uint8_t progress_percent = 0;
  std::string created_at;
  std::optional<std::string> completed_at;
  std::optional<std::string> updated_at;
  std::vector<CompletionTimeChange> completion_time_changes;
  std::optional<std::string> due_date;
  std::optional<std::string> due_end_date;
  bool schedule_has_time = false;
  std::optional<std::string> remind_at;
  bool reminder_fired = false;
  std::optional<std::string> reminder_acknowledged_at;
  std::string notes;
  std::int64_t sort_order = 0;
  std::int64_t priority = 0;
  std::string category_id;
  std::optional<std::string> list_id;
  std::vector<std::string> tag_ids;
  std::optional<std::string> repeat_rule;
  std::optional<std::uint32_t> repeat_ahead_count;
  std::optional<std::string> repeat_content_version;
  bool repeat_occurrence_edited = false;
  std::optional<std::string> repeat_series_id;
  std::optional<std::string> repeat_parent_id;
  std::optional<std::string> repeat_occurrence_date;
  std::vector<TodoStep> steps;
  std::optional<std::string> deleted_at;
  bool is_pinned = false;
  std::int64_t pin_order = 0;
  friend bool operator==(const TodoRecord&, const TodoRecord&) = default;
};

// A to-do list category (kind 1) or a note (kind 0).
struct CategoryRecord {
  bool privacy_protected = false;
  bool privacy_locked = false;
  std::optional<std::string> privacy_edit_token;
  std::string id;
  std::string title;
  std::vector<Json> title_references;
  std::int64_t kind = 1;
  std::int64_t sort_order = 0;
  std::string content;
  std::string created_at;
  std::string updated_at;
  bool is_floating = false;
  std::optional<double> float_left;
  std::optional<double> float_top;
  double float_width = 300.0;
  double float_height = 340.0;
  bool is_float_pinned = false;
  bool is_archived = false;
  std::optional<std::string> archived_at;
  std::optional<std::int64_t> archived_from_index;
  std::int64_t rail_pin_order = 0;
  std::vector<std::string> tag_ids;
  std::optional<std::string> deleted_at;
  friend bool operator==(const CategoryRecord&, const CategoryRecord&) = default;
};

// A plain note of the first data format, carried along unchanged.
struct NoteRecord {
  std::string id;
  std::string title;
  std::string content;
  std::string created_at;
  std::string updated_at;
  std::int64_t sort_order = 0;
  friend bool operator==(const NoteRecord&, const NoteRecord&) = default;
};

inline constexpr std::string_view kDefaultTagColor = "#E8734A";

struct TagRecord {
  std::string id;
  std::string name;
  std::string color{kDefaultTagColor};
  std::int64_t sort_order = 0;
  friend bool operator==(const TagRecord&, const TagRecord&) = default;
};

struct TodoTemplate {
  std::string id;
  std::string name;
  std::string title;
  std::string notes;
  std::int64_t priority = 0;
  std::vector<std::string> tag_ids;
  std::vector<TodoStep> steps;
  std::optional<std::int64_t> due_offset_days;
  std::string created_at;
  std::string updated_at;
  std::int64_t sort_order = 0;
  friend bool operator==(const TodoTemplate&, const TodoTemplate&) = default;
};

struct QuickAddPreset {
  std::string id;
  std::string name;
  // A preset without the key schedules for today (0); an explicit null means no schedule.
  std::optional<std::int64_t> due_offset_days = 0;
  std::optional<std::string> reminder_time;
  std::int64_t priority = 0;
  std::vector<std::string> tag_ids;
  std::optional<std::string> repeat_rule;
  std::string created_at;
  std::string updated_at;
  std::int64_t sort_order = 0;
  friend bool operator==(const QuickAddPreset&, const QuickAddPreset&) = default;
};

struct SavedFilter {
  std::string id;
  std::string name;
  std::string scope = "today";
  std::string list_filter = "open";
  std::vector<std::string> tag_ids;
  std::vector<std::int64_t> priorities;
  std::string reminder = "all";
  std::string created_at;
  std::string updated_at;
  std::int64_t sort_order = 0;
  friend bool operator==(const SavedFilter&, const SavedFilter&) = default;
};

struct AdvancedReminder {
  std::string id;
  std::optional<std::string> source_plan_id;
  bool repeat_until_done = false;
  std::string todo_id;
  std::string remind_at;
  std::string kind = "custom";
  std::string label;
  std::optional<std::int64_t> offset_minutes;
  std::optional<std::int64_t> repeat_interval_minutes;
  std::optional<std::string> cycle_mode;
  std::optional<Json> calendar_rule;  // never holds JSON null: null reads as none
  std::int64_t repeat_remaining = 0;
  std::string status = "scheduled";
  std::optional<std::string> fired_at;
  std::optional<std::string> dismissed_at;
  std::string created_at;
  std::string updated_at;
  friend bool operator==(const AdvancedReminder&, const AdvancedReminder&) = default;
};

// The one-time import of the old JSON data files.
struct MigrationInfo {
  bool imported_legacy_data = false;
  std::optional<std::string> legacy_source;
  std::optional<std::string> imported_at;
  friend bool operator==(const MigrationInfo&, const MigrationInfo&) = default;
};

// The whole user data of one account.
struct AppSnapshot {
  std::optional<Json> privacy;  // never holds JSON null: null reads as none
  std::int64_t schema_version = 0;
  std::vector<TodoRecord> todos;
  std::vector<NoteRecord> notes;
  std::vector<CategoryRecord> categories;
  std::vector<TagRecord> tags;
  std::vector<TodoTemplate> templates;
  std::vector<QuickAddPreset> quick_add_presets;
  std::vector<SavedFilter> saved_filters;
  std::vector<AdvancedReminder> advanced_reminders;
  Json settings;  // null when none
  MigrationInfo migration;
  friend bool operator==(const AppSnapshot&, const AppSnapshot&) = default;
};

// Position and size of the calendar window (calendar-bounds.json); not part of the snapshot.
struct CalendarBounds {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const CalendarBounds&, const CalendarBounds&) = default;
};

}  // namespace velmora::storage::snapshot
