// How each snapshot record is written: its keys in writing order and the keys it leaves out.
// Templates over the output (JsonText or OrderedTree, json_output.hpp) so the text and the tree
// forms cannot drift apart. Internal to the snapshot writers.
//
// Pure functions; any thread.
#pragma once

#include "storage/snapshot/json_output.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot::detail {

// Every record's writer, declared up front so the list writer below finds them all.
template <class Out> void write_record(Out& out, const TodoStep& s);
template <class Out> void write_record(Out& out, const CompletionTimeChange& c);
template <class Out> void write_record(Out& out, const TodoRecord& t);
template <class Out> void write_record(Out& out, const CategoryRecord& c);
template <class Out> void write_record(Out& out, const NoteRecord& n);
template <class Out> void write_record(Out& out, const TagRecord& t);
template <class Out> void write_record(Out& out, const TodoTemplate& t);
template <class Out> void write_record(Out& out, const QuickAddPreset& p);
template <class Out> void write_record(Out& out, const SavedFilter& f);
template <class Out> void write_record(Out& out, const AdvancedReminder& r);
template <class Out> void write_record(Out& out, const MigrationInfo& m);
template <class Out> void write_record(Out& out, const AppSnapshot& s);

template <class Out>
void write_optional_text(Out& out, std::string_view key, const std::optional<std::string>& value) {
  out.key(key);
  optional_string(out, value);
}

template <class Out>
void write_optional_whole(Out& out, std::string_view key, const std::optional<std::int64_t>& value) {
  out.key(key);
  if (value) {
    out.integer(*value);
  } else {
    out.null();
  }
}

template <class Out>
void write_optional_real(Out& out, std::string_view key, const std::optional<double>& value) {
  out.key(key);
  if (value) {
    out.real(*value);
  } else {
    out.null();
  }
}

template <class Out>
void write_texts(Out& out, std::string_view key, const std::vector<std::string>& values) {
  out.key(key);
  out.begin_array();
  for (const auto& v : values) out.string(v);
  out.end_array();
}

template <class Out>
void write_wholes(Out& out, std::string_view key, const std::vector<std::int64_t>& values) {
  out.key(key);
  out.begin_array();
  for (const auto v : values) out.integer(v);
  out.end_array();
}

template <class Out>
void write_free_list(Out& out, const std::vector<Json>& values) {
  out.begin_array();
  for (const auto& v : values) out.json(v);
  out.end_array();
}

// Extras first, in ascending key order, then the eight known keys; the extras never hold a known
// key (the reader keeps only keys the step does not know).
template <class Out>
void write_record(Out& out, const TodoStep& s) {
  out.begin_object();
  for (const auto& [key, value] : s.extras) {
    out.key(key);
    out.json(value);
  }
  out.key("id");
  out.string(s.id);
  out.key("title");
  out.string(s.title);
  out.key("isDone");
  out.boolean(s.is_done);
  out.key("notes");
  out.string(s.notes);
  out.key("priority");
  out.integer(s.priority);
  write_optional_text(out, "dueDate", s.due_date);
  write_optional_text(out, "remindAt", s.remind_at);
  out.key("reminderFired");
  out.boolean(s.reminder_fired);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const CompletionTimeChange& c) {
  out.begin_object();
  write_optional_text(out, "previousCompletedAt", c.previous_completed_at);
  out.key("completedAt");
  out.string(c.completed_at);
  out.key("changedAt");
  out.string(c.changed_at);
  out.end_object();
}

template <class Out, class Record>
void write_records(Out& out, const std::vector<Record>& records) {
  out.begin_array();
  for (const auto& r : records) write_record(out, r);
  out.end_array();
}

template <class Out>
void write_record(Out& out, const TodoRecord& t) {
  out.begin_object();
  out.key("id");
  out.string(t.id);
  out.key("title");
  out.string(t.title);
  if (!t.title_references.empty()) {
    out.key("titleReferences");
    write_free_list(out, t.title_references);
  }
  out.key("isDone");
  out.boolean(t.is_done);
  out.key("progressPercent");
  out.unsigned_integer(t.progress_percent);
  out.key("createdAt");
  out.string(t.created_at);
  write_optional_text(out, "completedAt", t.completed_at);
  write_optional_text(out, "updatedAt", t.updated_at);
  out.key("completionTimeChanges");
  write_records(out, t.completion_time_changes);
  write_optional_text(out, "dueDate", t.due_date);
  write_optional_text(out, "dueEndDate", t.due_end_date);
  if (t.schedule_has_time) {
    out.key("scheduleHasTime");
    out.boolean(true);
  }
  write_optional_text(out, "remindAt", t.remind_at);
  out.key("reminderFired");
  out.boolean(t.reminder_fired);
  write_optional_text(out, "reminderAcknowledgedAt", t.reminder_acknowledged_at);
  out.key("notes");
  out.string(t.notes);
  out.key("sortOrder");
  out.integer(t.sort_order);
  out.key("priority");
  out.integer(t.priority);
  out.key("categoryId");
  out.string(t.category_id);
  if (t.list_id) {
    out.key("listId");
    out.string(*t.list_id);
  }
  write_texts(out, "tagIds", t.tag_ids);
  write_optional_text(out, "repeatRule", t.repeat_rule);
  out.key("repeatAheadCount");
  if (t.repeat_ahead_count) {
    out.unsigned_integer(*t.repeat_ahead_count);
  } else {
    out.null();
  }
  write_optional_text(out, "repeatContentVersion", t.repeat_content_version);
  if (t.repeat_occurrence_edited) {
    out.key("repeatOccurrenceEdited");
    out.boolean(true);
  }
  write_optional_text(out, "repeatSeriesId", t.repeat_series_id);
  write_optional_text(out, "repeatParentId", t.repeat_parent_id);
  write_optional_text(out, "repeatOccurrenceDate", t.repeat_occurrence_date);
  out.key("steps");
  write_records(out, t.steps);
  write_optional_text(out, "deletedAt", t.deleted_at);
  out.key("isPinned");
  out.boolean(t.is_pinned);
  out.key("pinOrder");
  out.integer(t.pin_order);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const CategoryRecord& c) {
  out.begin_object();
  out.key("privacyProtected");
  out.boolean(c.privacy_protected);
  out.key("privacyLocked");
  out.boolean(c.privacy_locked);
  write_optional_text(out, "privacyEditToken", c.privacy_edit_token);
  out.key("id");
  out.string(c.id);
  out.key("title");
  out.string(c.title);
  if (!c.title_references.empty()) {
    out.key("titleReferences");
    write_free_list(out, c.title_references);
  }
  out.key("kind");
  out.integer(c.kind);
  out.key("sortOrder");
  out.integer(c.sort_order);
  out.key("content");
  out.string(c.content);
  out.key("createdAt");
  out.string(c.created_at);
  out.key("updatedAt");
  out.string(c.updated_at);
  out.key("isFloating");
  out.boolean(c.is_floating);
  write_optional_real(out, "floatLeft", c.float_left);
  write_optional_real(out, "floatTop", c.float_top);
  out.key("floatWidth");
  out.real(c.float_width);
  out.key("floatHeight");
  out.real(c.float_height);
  out.key("isFloatPinned");
  out.boolean(c.is_float_pinned);
  out.key("isArchived");
  out.boolean(c.is_archived);
  write_optional_text(out, "archivedAt", c.archived_at);
  write_optional_whole(out, "archivedFromIndex", c.archived_from_index);
  out.key("railPinOrder");
  out.integer(c.rail_pin_order);
  write_texts(out, "tagIds", c.tag_ids);
  write_optional_text(out, "deletedAt", c.deleted_at);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const NoteRecord& n) {
  out.begin_object();
  out.key("id");
  out.string(n.id);
  out.key("title");
  out.string(n.title);
  out.key("content");
  out.string(n.content);
  out.key("createdAt");
  out.string(n.created_at);
  out.key("updatedAt");
  out.string(n.updated_at);
  out.key("sortOrder");
  out.integer(n.sort_order);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const TagRecord& t) {
  out.begin_object();
  out.key("id");
  out.string(t.id);
  out.key("name");
  out.string(t.name);
  out.key("color");
  out.string(t.color);
  out.key("sortOrder");
  out.integer(t.sort_order);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const TodoTemplate& t) {
  out.begin_object();
  out.key("id");
  out.string(t.id);
  out.key("name");
  out.string(t.name);
  out.key("title");
  out.string(t.title);
  out.key("notes");
  out.string(t.notes);
  out.key("priority");
  out.integer(t.priority);
  write_texts(out, "tagIds", t.tag_ids);
  out.key("steps");
  write_records(out, t.steps);
  write_optional_whole(out, "dueOffsetDays", t.due_offset_days);
  out.key("createdAt");
  out.string(t.created_at);
  out.key("updatedAt");
  out.string(t.updated_at);
  out.key("sortOrder");
  out.integer(t.sort_order);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const QuickAddPreset& p) {
  out.begin_object();
  out.key("id");
  out.string(p.id);
  out.key("name");
  out.string(p.name);
  write_optional_whole(out, "dueOffsetDays", p.due_offset_days);
  write_optional_text(out, "reminderTime", p.reminder_time);
  out.key("priority");
  out.integer(p.priority);
  write_texts(out, "tagIds", p.tag_ids);
  write_optional_text(out, "repeatRule", p.repeat_rule);
  out.key("createdAt");
  out.string(p.created_at);
  out.key("updatedAt");
  out.string(p.updated_at);
  out.key("sortOrder");
  out.integer(p.sort_order);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const SavedFilter& f) {
  out.begin_object();
  out.key("id");
  out.string(f.id);
  out.key("name");
  out.string(f.name);
  out.key("scope");
  out.string(f.scope);
  out.key("listFilter");
  out.string(f.list_filter);
  write_texts(out, "tagIds", f.tag_ids);
  write_wholes(out, "priorities", f.priorities);
  out.key("reminder");
  out.string(f.reminder);
  out.key("createdAt");
  out.string(f.created_at);
  out.key("updatedAt");
  out.string(f.updated_at);
  out.key("sortOrder");
  out.integer(f.sort_order);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const AdvancedReminder& r) {
  out.begin_object();
  out.key("id");
  out.string(r.id);
  write_optional_text(out, "sourcePlanId", r.source_plan_id);
  out.key("repeatUntilDone");
  out.boolean(r.repeat_until_done);
  out.key("todoId");
  out.string(r.todo_id);
  out.key("remindAt");
  out.string(r.remind_at);
  out.key("kind");
  out.string(r.kind);
  out.key("label");
  out.string(r.label);
  write_optional_whole(out, "offsetMinutes", r.offset_minutes);
  write_optional_whole(out, "repeatIntervalMinutes", r.repeat_interval_minutes);
  if (r.cycle_mode) {
    out.key("cycleMode");
    out.string(*r.cycle_mode);
  }
  if (r.calendar_rule) {
    out.key("calendarRule");
    out.json(*r.calendar_rule);
  }
  out.key("repeatRemaining");
  out.integer(r.repeat_remaining);
  out.key("status");
  out.string(r.status);
  write_optional_text(out, "firedAt", r.fired_at);
  write_optional_text(out, "dismissedAt", r.dismissed_at);
  out.key("createdAt");
  out.string(r.created_at);
  out.key("updatedAt");
  out.string(r.updated_at);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const MigrationInfo& m) {
  out.begin_object();
  out.key("importedLegacyData");
  out.boolean(m.imported_legacy_data);
  write_optional_text(out, "legacySource", m.legacy_source);
  write_optional_text(out, "importedAt", m.imported_at);
  out.end_object();
}

template <class Out>
void write_record(Out& out, const AppSnapshot& s) {
  out.begin_object();
  if (s.privacy) {
    out.key("privacy");
    out.json(*s.privacy);
  }
  out.key("schemaVersion");
  out.integer(s.schema_version);
  out.key("todos");
  write_records(out, s.todos);
  out.key("notes");
  write_records(out, s.notes);
  out.key("categories");
  write_records(out, s.categories);
  out.key("tags");
  write_records(out, s.tags);
  out.key("templates");
  write_records(out, s.templates);
  out.key("quickAddPresets");
  write_records(out, s.quick_add_presets);
  out.key("savedFilters");
  write_records(out, s.saved_filters);
  out.key("advancedReminders");
  write_records(out, s.advanced_reminders);
  out.key("settings");
  out.json(s.settings);
  out.key("migration");
  write_record(out, s.migration);
  out.end_object();
}

}  // namespace velmora::storage::snapshot::detail
