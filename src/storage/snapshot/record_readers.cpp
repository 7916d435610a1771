#include "storage/snapshot/record_readers.hpp"

#include "storage/snapshot/record_defaults.hpp"
#include "storage/snapshot/record_reading.hpp"
#include "storage/snapshot/value_kinds.hpp"

namespace velmora::storage::snapshot {
namespace {

using detail::KeyTable;
using detail::Present;
using detail::read_fields;
using detail::read_list;

template <class Record>
ReadStatus record_list(const Json& v, std::vector<Record>& out) {
  return read_list(v, out, [](const Json& item, Record& record) { return detail::read_record(item, record); });
}

template <class Record>
std::expected<Record, std::string> read_one(const Json& v) {
  Record out;
  if (auto error = detail::read_record(v, out)) return std::unexpected(error->text());
  return out;
}

// ---- TodoRecord -------------------------------------------------------------------------------

const KeyTable<32>& todo_keys() {
  static const KeyTable<32> table({"id",
                                   "title",
                                   "titleReferences",
                                   "isDone",
                                   "progressPercent",
                                   "createdAt",
                                   "completedAt",
                                   "updatedAt",
                                   "completionTimeChanges",
                                   "dueDate",
                                   "dueEndDate",
                                   "scheduleHasTime",
                                   "remindAt",
                                   "reminderFired",
                                   "reminderAcknowledgedAt",
                                   "notes",
                                   "sortOrder",
                                   "priority",
                                   "categoryId",
                                   "listId",
                                   "tagIds",
                                   "repeatRule",
                                   "repeatAheadCount",
                                   "repeatContentVersion",
                                   "repeatOccurrenceEdited",
                                   "repeatSeriesId",
                                   "repeatParentId",
                                   "repeatOccurrenceDate",
                                   "steps",
                                   "deletedAt",
                                   "isPinned",
                                   "pinOrder"});
  return table;
}

ReadStatus todo_field(std::size_t field, const Json& v, TodoRecord& r) {
  switch (field) {
    case 0: return kind::text(v, r.id);
    case 1: return kind::text(v, r.title);
    case 2: return kind::free_json_list(v, r.title_references);
    case 3: return kind::flag(v, r.is_done);
    case 4: return kind::byte(v, r.progress_percent);
    case 5: return kind::text(v, r.created_at);
    case 6: return kind::optional_text(v, r.completed_at);
    case 7: return kind::optional_text(v, r.updated_at);
    case 8: return record_list(v, r.completion_time_changes);
    case 9: return kind::optional_text(v, r.due_date);
    case 10: return kind::optional_text(v, r.due_end_date);
    case 11: return kind::flag(v, r.schedule_has_time);
    case 12: return kind::optional_text(v, r.remind_at);
    case 13: return kind::flag(v, r.reminder_fired);
    case 14: return kind::optional_text(v, r.reminder_acknowledged_at);
    case 15: return kind::text(v, r.notes);
    case 16: return kind::whole(v, r.sort_order);
    case 17: return kind::whole(v, r.priority);
    case 18: return kind::text(v, r.category_id);
    case 19: return kind::optional_text(v, r.list_id);
    case 20: return kind::text_list(v, r.tag_ids);
    case 21: return kind::optional_text(v, r.repeat_rule);
    case 22: return kind::optional_count(v, r.repeat_ahead_count);
    case 23: return kind::optional_text(v, r.repeat_content_version);
    case 24: return kind::flag(v, r.repeat_occurrence_edited);
    case 25: return kind::optional_text(v, r.repeat_series_id);
    case 26: return kind::optional_text(v, r.repeat_parent_id);
    case 27: return kind::optional_text(v, r.repeat_occurrence_date);
    case 28: return record_list(v, r.steps);
    case 29: return kind::optional_text(v, r.deleted_at);
    case 30: return kind::flag(v, r.is_pinned);
    default: return kind::whole(v, r.pin_order);
  }
}

// ---- TodoStep ---------------------------------------------------------------------------------

const KeyTable<8>& step_keys() {
  static const KeyTable<8> table(
      {"id", "title", "isDone", "notes", "priority", "dueDate", "remindAt", "reminderFired"});
  return table;
}

ReadStatus step_field(std::size_t field, const Json& v, TodoStep& r) {
  switch (field) {
    case 0: return kind::text(v, r.id);
    case 1: return kind::text(v, r.title);
    case 2: return kind::flag(v, r.is_done);
    case 3: return kind::text(v, r.notes);
    case 4: return kind::whole(v, r.priority);
    case 5: return kind::optional_text(v, r.due_date);
    case 6: return kind::optional_text(v, r.remind_at);
    default: return kind::flag(v, r.reminder_fired);
  }
}

// ---- CompletionTimeChange ---------------------------------------------------------------------

const KeyTable<3>& change_keys() {
  static const KeyTable<3> table({"previousCompletedAt", "completedAt", "changedAt"});
  return table;
}

ReadStatus change_field(std::size_t field, const Json& v, CompletionTimeChange& r) {
  switch (field) {
    case 0: return kind::optional_text(v, r.previous_completed_at);
    case 1: return kind::text(v, r.completed_at);
    default: return kind::text(v, r.changed_at);
  }
}

// ---- CategoryRecord ---------------------------------------------------------------------------

const KeyTable<23>& category_keys() {
  static const KeyTable<23> table({"privacyProtected", "privacyLocked", "privacyEditToken", "id",
                                   "title", "titleReferences", "kind", "sortOrder",
                                   "content", "createdAt", "updatedAt", "isFloating",
                                   "floatLeft", "floatTop", "floatWidth", "floatHeight",
                                   "isFloatPinned", "isArchived", "archivedAt", "archivedFromIndex",
                                   "railPinOrder", "tagIds", "deletedAt"});
  return table;
}

ReadStatus category_field(std::size_t field, const Json& v, CategoryRecord& r) {
  switch (field) {
    case 0: return kind::flag(v, r.privacy_protected);
    case 1: return kind::flag(v, r.privacy_locked);
    case 2: return kind::optional_text(v, r.privacy_edit_token);
    case 3: return kind::text(v, r.id);
    case 4: return kind::text(v, r.title);
    case 5: return kind::free_json_list(v, r.title_references);
    case 6: return kind::whole(v, r.kind);
    case 7: return kind::whole(v, r.sort_order);
    case 8: return kind::text(v, r.content);
    case 9: return kind::text(v, r.created_at);
    case 10: return kind::text(v, r.updated_at);
    case 11: return kind::flag(v, r.is_floating);
    case 12: return kind::optional_real(v, r.float_left);
    case 13: return kind::optional_real(v, r.float_top);
    case 14: return kind::real(v, r.float_width);
    case 15: return kind::real(v, r.float_height);
    case 16: return kind::flag(v, r.is_float_pinned);
    case 17: return kind::flag(v, r.is_archived);
    case 18: return kind::optional_text(v, r.archived_at);
    case 19: return kind::optional_whole(v, r.archived_from_index);
    case 20: return kind::whole(v, r.rail_pin_order);
    case 21: return kind::text_list(v, r.tag_ids);
    default: return kind::optional_text(v, r.deleted_at);
  }
}

// ---- NoteRecord, TagRecord --------------------------------------------------------------------

const KeyTable<6>& note_keys() {
  static const KeyTable<6> table({"id", "title", "content", "createdAt", "updatedAt", "sortOrder"});
  return table;
}

ReadStatus note_field(std::size_t field, const Json& v, NoteRecord& r) {
  switch (field) {
    case 0: return kind::text(v, r.id);
    case 1: return kind::text(v, r.title);
    case 2: return kind::text(v, r.content);
    case 3: return kind::text(v, r.created_at);
    case 4: return kind::text(v, r.updated_at);
    default: return kind::whole(v, r.sort_order);
  }
}

const KeyTable<4>& tag_keys() {
  static const KeyTable<4> table({"id", "name", "color", "sortOrder"});
  return table;
}

ReadStatus tag_field(std::size_t field, const Json& v, TagRecord& r) {
  switch (field) {
    case 0: return kind::text(v, r.id);
    case 1: return kind::text(v, r.name);
    case 2: return kind::text(v, r.color);
    default: return kind::whole(v, r.sort_order);
  }
}

// ---- TodoTemplate, QuickAddPreset, SavedFilter --------------------------------------------------

const KeyTable<11>& template_keys() {
  static const KeyTable<11> table({"id", "name", "title", "notes", "priority", "tagIds", "steps", "dueOffsetDays",
                                   "createdAt", "updatedAt", "sortOrder"});
  return table;
}

ReadStatus template_field(std::size_t field, const Json& v, TodoTemplate& r) {
  switch (field) {
    case 0: return kind::text(v, r.id);
    case 1: return kind::text(v, r.name);
    case 2: return kind::text(v, r.title);
    case 3: return kind::text(v, r.notes);
    case 4: return kind::whole(v, r.priority);
    case 5: return kind::text_list(v, r.tag_ids);
    case 6: return record_list(v, r.steps);
    case 7: return kind::optional_whole(v, r.due_offset_days);
    case 8: return kind::text(v, r.created_at);
    case 9: return kind::text(v, r.updated_at);
    default: return kind::whole(v, r.sort_order);
  }
}

const KeyTable<10>& preset_keys() {
  static const KeyTable<10> table({"id", "name", "dueOffsetDays", "reminderTime", "priority", "tagIds", "repeatRule",
                                   "createdAt", "updatedAt", "sortOrder"});
  return table;
}

ReadStatus preset_field(std::size_t field, const Json& v, QuickAddPreset& r) {
  switch (field) {
    case 0: return kind::text(v, r.id);
    case 1: return kind::text(v, r.name);
    case 2: return kind::optional_whole(v, r.due_offset_days);
    case 3: return kind::optional_text(v, r.reminder_time);
    case 4: return kind::whole(v, r.priority);
    case 5: return kind::text_list(v, r.tag_ids);
    case 6: return kind::optional_text(v, r.repeat_rule);
    case 7: return kind::text(v, r.created_at);
    case 8: return kind::text(v, r.updated_at);
    default: return kind::whole(v, r.sort_order);
  }
}

const KeyTable<10>& filter_keys() {
  static const KeyTable<10> table({"id", "name", "scope", "listFilter", "tagIds", "priorities", "reminder",
                                   "createdAt", "updatedAt", "sortOrder"});
  return table;
}

ReadStatus filter_field(std::size_t field, const Json& v, SavedFilter& r) {
  switch (field) {
    case 0: return kind::text(v, r.id);
    case 1: return kind::text(v, r.name);
    case 2: return kind::text(v, r.scope);
    case 3: return kind::text(v, r.list_filter);
    case 4: return kind::text_list(v, r.tag_ids);
    case 5: return kind::whole_list(v, r.priorities);
    case 6: return kind::text(v, r.reminder);
    case 7: return kind::text(v, r.created_at);
    case 8: return kind::text(v, r.updated_at);
    default: return kind::whole(v, r.sort_order);
  }
}

// ---- AdvancedReminder -------------------------------------------------------------------------

const KeyTable<17>& reminder_keys() {
  static const KeyTable<17> table({"id", "sourcePlanId", "repeatUntilDone", "todoId", "remindAt", "kind", "label",
                                   "offsetMinutes", "repeatIntervalMinutes", "cycleMode", "calendarRule",
                                   "repeatRemaining", "status", "firedAt", "dismissedAt", "createdAt",
                                   "updatedAt"});
  return table;
}

ReadStatus reminder_field(std::size_t field, const Json& v, AdvancedReminder& r) {
  switch (field) {
    case 0: return kind::text(v, r.id);
    case 1: return kind::optional_text(v, r.source_plan_id);
    case 2: return kind::flag(v, r.repeat_until_done);
    case 3: return kind::text(v, r.todo_id);
    case 4: return kind::text(v, r.remind_at);
    case 5: return kind::text(v, r.kind);
    case 6: return kind::text(v, r.label);
    case 7: return kind::optional_whole(v, r.offset_minutes);
    case 8: return kind::optional_whole(v, r.repeat_interval_minutes);
    case 9: return kind::optional_text(v, r.cycle_mode);
    case 10:
      if (v.is_null()) {
        r.calendar_rule.reset();
      } else {
        r.calendar_rule = v;
      }
      return std::nullopt;
    case 11: return kind::whole(v, r.repeat_remaining);
    case 12: return kind::text(v, r.status);
    case 13: return kind::optional_text(v, r.fired_at);
    case 14: return kind::optional_text(v, r.dismissed_at);
    case 15: return kind::text(v, r.created_at);
    default: return kind::text(v, r.updated_at);
  }
}

template <std::size_t N>
std::span<const std::string_view> keys_of(const KeyTable<N>& table) {
  return {table.keys().data(), N};
}

}  // namespace

namespace detail {

ReadStatus read_record(const Json& v, TodoRecord& out) {
  Present<32> present;
  if (auto error = read_fields(v, todo_keys(), "struct TodoRecord", &todo_field, out, present)) return error;
  if (!present[0]) out.id = new_record_id();
  if (!present[5]) out.created_at = now_text();
  return std::nullopt;
}

// Object form only; a key the step does not know is kept, as it came, among the extras.
ReadStatus read_record(const Json& v, TodoStep& out) {
  if (!v.is_object()) return kind::wrong_type(v, "struct TodoStep");
  const auto& table = step_keys();
  std::size_t cursor = 0;
  for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
    const std::size_t field = table.find(key, cursor);
    if (field == 8) {
      out.extras.insert_or_assign(out.extras.end(), key, value);
      continue;
    }
    if (auto error = step_field(field, value, out)) return at_key(std::move(*error), table.key(field));
  }
  return std::nullopt;
}

ReadStatus read_record(const Json& v, CompletionTimeChange& out) {
  Present<3> present;
  return read_fields(v, change_keys(), "struct CompletionTimeChange", &change_field, out, present);
}

ReadStatus read_record(const Json& v, CategoryRecord& out) {
  Present<23> present;
  if (auto error = read_fields(v, category_keys(), "struct CategoryRecord", &category_field, out, present)) {
    return error;
  }
  if (!present[3]) out.id = new_record_id();
  if (!present[9] || !present[10]) {
    const std::string now = now_text();
    if (!present[9]) out.created_at = now;
    if (!present[10]) out.updated_at = now;
  }
  return std::nullopt;
}

// Records whose time fields are `createdAt` and `updatedAt` at the given positions.
template <std::size_t N, class Record>
void fill_id_and_times(const Present<N>& present, std::size_t created, std::size_t updated, Record& out) {
  if (!present[0]) out.id = new_record_id();
  if (!present[created] || !present[updated]) {
    const std::string now = now_text();
    if (!present[created]) out.created_at = now;
    if (!present[updated]) out.updated_at = now;
  }
}

ReadStatus read_record(const Json& v, NoteRecord& out) {
  Present<6> present;
  if (auto error = read_fields(v, note_keys(), "struct NoteRecord", &note_field, out, present)) return error;
  fill_id_and_times(present, 3, 4, out);
  return std::nullopt;
}

ReadStatus read_record(const Json& v, TagRecord& out) {
  Present<4> present;
  if (auto error = read_fields(v, tag_keys(), "struct TagRecord", &tag_field, out, present)) return error;
  if (!present[0]) out.id = new_record_id();
  return std::nullopt;
}

ReadStatus read_record(const Json& v, TodoTemplate& out) {
  Present<11> present;
  if (auto error = read_fields(v, template_keys(), "struct TodoTemplate", &template_field, out, present)) {
    return error;
  }
  fill_id_and_times(present, 8, 9, out);
  return std::nullopt;
}

ReadStatus read_record(const Json& v, QuickAddPreset& out) {
  Present<10> present;
  if (auto error = read_fields(v, preset_keys(), "struct QuickAddPreset", &preset_field, out, present)) {
    return error;
  }
  fill_id_and_times(present, 7, 8, out);
  return std::nullopt;
}

ReadStatus read_record(const Json& v, SavedFilter& out) {
  Present<10> present;
  if (auto error = read_fields(v, filter_keys(), "struct SavedFilter", &filter_field, out, present)) return error;
  fill_id_and_times(present, 7, 8, out);
  return std::nullopt;
}

ReadStatus read_record(const Json& v, AdvancedReminder& out) {
  Present<17> present;
  if (auto error = read_fields(v, reminder_keys(), "struct AdvancedReminder", &reminder_field, out, present)) {
    return error;
  }
  if (!present[0]) out.id = new_record_id();
  if (!present[4] || !present[15] || !present[16]) {
    const std::string now = now_text();
    if (!present[4]) out.remind_at = now;
    if (!present[15]) out.created_at = now;
    if (!present[16]) out.updated_at = now;
  }
  return std::nullopt;
}

}  // namespace detail

std::expected<TodoRecord, std::string> deserialize_todo_record(const Json& v) { return read_one<TodoRecord>(v); }
std::expected<TodoStep, std::string> deserialize_todo_step_value(const Json& v) { return read_one<TodoStep>(v); }
std::expected<CompletionTimeChange, std::string> deserialize_completion_time_change(const Json& v) {
  return read_one<CompletionTimeChange>(v);
}
std::expected<CategoryRecord, std::string> deserialize_category_record(const Json& v) {
  return read_one<CategoryRecord>(v);
}
std::expected<NoteRecord, std::string> deserialize_note_record(const Json& v) { return read_one<NoteRecord>(v); }
std::expected<TagRecord, std::string> deserialize_tag_record(const Json& v) { return read_one<TagRecord>(v); }
std::expected<TodoTemplate, std::string> deserialize_todo_template(const Json& v) {
  return read_one<TodoTemplate>(v);
}
std::expected<QuickAddPreset, std::string> deserialize_quick_add_preset(const Json& v) {
  return read_one<QuickAddPreset>(v);
}
std::expected<SavedFilter, std::string> deserialize_saved_filter(const Json& v) { return read_one<SavedFilter>(v); }
std::expected<AdvancedReminder, std::string> deserialize_advanced_reminder(const Json& v) {
  return read_one<AdvancedReminder>(v);
}

std::expected<std::vector<CategoryRecord>, std::string> deserialize_category_records(const Json& v) {
  std::vector<CategoryRecord> out;
  if (auto error = record_list(v, out)) return std::unexpected(error->text());
  return out;
}

std::span<const std::string_view> todo_record_field() { return keys_of(todo_keys()); }
std::span<const std::string_view> todo_step_field() { return keys_of(step_keys()); }
std::span<const std::string_view> completion_time_change_field() { return keys_of(change_keys()); }
std::span<const std::string_view> category_record_field() { return keys_of(category_keys()); }
std::span<const std::string_view> note_record_field() { return keys_of(note_keys()); }
std::span<const std::string_view> tag_record_field() { return keys_of(tag_keys()); }
std::span<const std::string_view> todo_template_field() { return keys_of(template_keys()); }
std::span<const std::string_view> quick_add_preset_field() { return keys_of(preset_keys()); }
std::span<const std::string_view> saved_filter_field() { return keys_of(filter_keys()); }
std::span<const std::string_view> advanced_reminder_field() { return keys_of(reminder_keys()); }

}  // namespace velmora::storage::snapshot
