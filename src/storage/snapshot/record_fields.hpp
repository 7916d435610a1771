// One table per snapshot record: its fields in JSON key order (the order every record is written
// in), each with its kind, its column and place in the record's database table, its default and
// its writing rule (field.hpp). Everything that reads or writes a record walks these tables.
//
// Constant data; any thread.
#pragma once

#include <string_view>
#include <tuple>

#include "storage/snapshot/field.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

// Read from objects only; every key it does not know is kept in `extras` and written first.
template <>
struct Fields<TodoStep> {
  using R = TodoStep;
  static constexpr std::string_view name = "struct TodoStep";
  // A step has no table of its own and none of its fields has a column, so this record does not
  // appear in the column check at the end.
  static constexpr std::string_view table = {};
  // Each entry ties a member to its JSON key, and the two are spelled apart: `is_done` is
  // "isDone". Renaming the member leaves written data readable, while changing the key string does
  // not. The id names no Fill here, so whoever makes a step has to give it one.
  static constexpr auto fields = std::tuple{
      field(&R::id, "id", as::text, no_column),
      field(&R::title, "title", as::text, no_column),
      field(&R::is_done, "isDone", as::flag, no_column),
      field(&R::notes, "notes", as::text, no_column),
      field(&R::priority, "priority", as::whole, no_column),
      field(&R::due_date, "dueDate", as::optional_text, no_column),
      field(&R::remind_at, "remindAt", as::optional_text, no_column),
      field(&R::reminder_fired, "reminderFired", as::flag, no_column),
  };
};

// One change of a completion time. The earlier time is optional, the new one and the time of the
// change are plain text.
template <>
struct Fields<CompletionTimeChange> {
  using R = CompletionTimeChange;
  static constexpr std::string_view name = "struct CompletionTimeChange";
  static constexpr std::string_view table = {};
  // Neither time names Fill::Now, so the maker of the entry sets both; the table supplies no
  // current time for them.
  static constexpr auto fields = std::tuple{
      field(&R::previous_completed_at, "previousCompletedAt", as::optional_text, no_column),
      field(&R::completed_at, "completedAt", as::text, no_column),
      field(&R::changed_at, "changedAt", as::text, no_column),
  };
};

// `tagIds` is kept in `todo_tags`, not in the to-do's row.
template <>
struct Fields<TodoRecord> {
  using R = TodoRecord;
  static constexpr std::string_view name = "struct TodoRecord";
  // The columns named below belong to this table; the name and the column names have to change
  // together with the database.
  static constexpr std::string_view table = "todos";
  // The order of the entries is the JSON order, while the number beside a column is its place in
  // the table, and the two differ: `createdAt` is the sixth entry but has place 3. The places in
  // use run from 0 to 30 without a gap, so a further stored field can stand anywhere in this list
  // but takes place 31. Moving an entry changes the text of every written to-do; changing a number
  // changes which column the field is matched with. `updatedAt` has no Fill, so a fresh to-do has
  // a creation time but no update time.
  static constexpr auto fields = std::tuple{
      field(&R::id, "id", as::text, {"id", 0}, Fill::NewId),
      field(&R::title, "title", as::text, {"title", 1}),
      field(&R::title_references, "titleReferences", as::free_list, {"title_references_json", 30}, Omit::WhenUnset),
      field(&R::is_done, "isDone", as::flag, {"is_done", 2}),
      field(&R::progress_percent, "progressPercent", as::percent, {"progress_percent", 29}),
      field(&R::created_at, "createdAt", as::text, {"created_at", 3}, Fill::Now),
      field(&R::completed_at, "completedAt", as::optional_text, {"completed_at", 4}),
      field(&R::updated_at, "updatedAt", as::optional_text, {"updated_at", 23}),
      field(&R::completion_time_changes, "completionTimeChanges", as::records, {"completion_time_changes_json", 22}),
      field(&R::due_date, "dueDate", as::optional_text, {"due_date", 5}),
      field(&R::due_end_date, "dueEndDate", as::optional_text, {"due_end_date", 6}),
      field(&R::schedule_has_time, "scheduleHasTime", as::flag, {"schedule_has_time", 24}, Omit::WhenUnset),
      field(&R::remind_at, "remindAt", as::optional_text, {"remind_at", 7}),
      field(&R::reminder_fired, "reminderFired", as::flag, {"reminder_fired", 8}),
      field(&R::reminder_acknowledged_at, "reminderAcknowledgedAt", as::optional_text, {"reminder_acknowledged_at", 21}),
      field(&R::notes, "notes", as::text, {"notes", 9}),
      field(&R::sort_order, "sortOrder", as::whole, {"sort_order", 10}),
      field(&R::priority, "priority", as::whole, {"priority", 11}),
      field(&R::category_id, "categoryId", as::text, {"category_id", 12}),
      field(&R::list_id, "listId", as::optional_text, {"list_id", 25}, Omit::WhenUnset),
      field(&R::tag_ids, "tagIds", as::text_list, no_column),
      field(&R::repeat_rule, "repeatRule", as::optional_text, {"repeat_rule", 13}),
      field(&R::repeat_ahead_count, "repeatAheadCount", as::count, {"repeat_ahead_count", 26}),
      field(&R::repeat_content_version, "repeatContentVersion", as::optional_text, {"repeat_content_version", 27}),
      field(&R::repeat_occurrence_edited, "repeatOccurrenceEdited", as::flag, {"repeat_occurrence_edited", 28},
            Omit::WhenUnset),
      field(&R::repeat_series_id, "repeatSeriesId", as::optional_text, {"repeat_series_id", 14}),
      field(&R::repeat_parent_id, "repeatParentId", as::optional_text, {"repeat_parent_id", 15}),
      field(&R::repeat_occurrence_date, "repeatOccurrenceDate", as::optional_text, {"repeat_occurrence_date", 20}),
      field(&R::steps, "steps", as::records, {"steps_json", 16}),
      field(&R::deleted_at, "deletedAt", as::optional_text, {"deleted_at", 17}),
      field(&R::is_pinned, "isPinned", as::flag, {"is_pinned", 18}),
      field(&R::pin_order, "pinOrder", as::whole, {"pin_order", 19}),
  };
};

// The privacy flags and edit token belong to the privacy lock, not to the row.
template <>
struct Fields<CategoryRecord> {
  using R = CategoryRecord;
  static constexpr std::string_view name = "struct CategoryRecord";
  // Twenty of the 23 fields below have a column here, with places 0 to 19; the three privacy
  // fields come first in the JSON and have none.
  static constexpr std::string_view table = "categories";
  // The `place` that fill_fresh passes to its `absent` test counts entries of this list, those
  // without a column included. The id is therefore entry 3 although its column is 0, and
  // `createdAt` is entry 9 with column 5. Putting a field in front shifts these entry numbers but
  // not the columns. Unlike a to-do's, a category's tag ids are kept in a column of the row
  // itself.
  static constexpr auto fields = std::tuple{
      field(&R::privacy_protected, "privacyProtected", as::flag, no_column),
      field(&R::privacy_locked, "privacyLocked", as::flag, no_column),
      field(&R::privacy_edit_token, "privacyEditToken", as::optional_text, no_column),
      field(&R::id, "id", as::text, {"id", 0}, Fill::NewId),
      field(&R::title, "title", as::text, {"title", 1}),
      field(&R::title_references, "titleReferences", as::free_list, {"title_references_json", 19}, Omit::WhenUnset),
      field(&R::kind, "kind", as::whole, {"kind", 2}),
      field(&R::sort_order, "sortOrder", as::whole, {"sort_order", 3}),
      field(&R::content, "content", as::text, {"content", 4}),
      field(&R::created_at, "createdAt", as::text, {"created_at", 5}, Fill::Now),
      field(&R::updated_at, "updatedAt", as::text, {"updated_at", 6}, Fill::Now),
      field(&R::is_floating, "isFloating", as::flag, {"is_floating", 7}),
      field(&R::float_left, "floatLeft", as::optional_real, {"float_left", 8}),
      field(&R::float_top, "floatTop", as::optional_real, {"float_top", 9}),
      field(&R::float_width, "floatWidth", as::real, {"float_width", 10}),
      field(&R::float_height, "floatHeight", as::real, {"float_height", 11}),
      field(&R::is_float_pinned, "isFloatPinned", as::flag, {"is_float_pinned", 12}),
      field(&R::is_archived, "isArchived", as::flag, {"is_archived", 13}),
      field(&R::archived_at, "archivedAt", as::optional_text, {"archived_at", 14}),
      field(&R::archived_from_index, "archivedFromIndex", as::optional_whole, {"archived_from_index", 15}),
      field(&R::rail_pin_order, "railPinOrder", as::whole, {"rail_pin_order", 16}),
      field(&R::tag_ids, "tagIds", as::text_list, {"tag_ids_json", 18}),
      field(&R::deleted_at, "deletedAt", as::optional_text, {"deleted_at", 17}),
  };
};

// The smallest record with both times. Its JSON order and its column order are the same, 0 to 5.
template <>
struct Fields<NoteRecord> {
  using R = NoteRecord;
  static constexpr std::string_view name = "struct NoteRecord";
  static constexpr std::string_view table = "legacy_notes";
  // Both times are marked Fill::Now and take the same text in a fresh note, so its creation and
  // update times are equal to the last digit.
  static constexpr auto fields = std::tuple{
      field(&R::id, "id", as::text, {"id", 0}, Fill::NewId),
      field(&R::title, "title", as::text, {"title", 1}),
      field(&R::content, "content", as::text, {"content", 2}),
      field(&R::created_at, "createdAt", as::text, {"created_at", 3}, Fill::Now),
      field(&R::updated_at, "updatedAt", as::text, {"updated_at", 4}, Fill::Now),
      field(&R::sort_order, "sortOrder", as::whole, {"sort_order", 5}),
  };
};

// A tag carries no times, so making a fresh one fills in the id and nothing else.
template <>
struct Fields<TagRecord> {
  using R = TagRecord;
  static constexpr std::string_view name = "struct TagRecord";
  static constexpr std::string_view table = "tags";
  // Name, colour and sort order have no Fill and keep the values that the record type itself
  // starts with; a change of the default colour belongs there, not in this table.
  static constexpr auto fields = std::tuple{
      field(&R::id, "id", as::text, {"id", 0}, Fill::NewId),
      field(&R::name, "name", as::text, {"name", 1}),
      field(&R::color, "color", as::text, {"color", 2}),
      field(&R::sort_order, "sortOrder", as::whole, {"sort_order", 3}),
  };
};

// A pattern for to-dos. It keeps its due date as an optional number of days, since a fixed date
// would not fit a pattern that is used again.
template <>
struct Fields<TodoTemplate> {
  using R = TodoTemplate;
  static constexpr std::string_view name = "struct TodoTemplate";
  static constexpr std::string_view table = "todo_templates";
  // Tag ids and steps each take one column of the row, `tag_ids_json` and `steps_json`. The
  // entries stand in column order, places 0 to 10, so a field put in the middle of the JSON would
  // have to take place 11 and break that match, as has happened in the to-do table.
  static constexpr auto fields = std::tuple{
      field(&R::id, "id", as::text, {"id", 0}, Fill::NewId),
      field(&R::name, "name", as::text, {"name", 1}),
      field(&R::title, "title", as::text, {"title", 2}),
      field(&R::notes, "notes", as::text, {"notes", 3}),
      field(&R::priority, "priority", as::whole, {"priority", 4}),
      field(&R::tag_ids, "tagIds", as::text_list, {"tag_ids_json", 5}),
      field(&R::steps, "steps", as::records, {"steps_json", 6}),
      field(&R::due_offset_days, "dueOffsetDays", as::optional_whole, {"due_offset_days", 7}),
      field(&R::created_at, "createdAt", as::text, {"created_at", 8}, Fill::Now),
      field(&R::updated_at, "updatedAt", as::text, {"updated_at", 9}, Fill::Now),
      field(&R::sort_order, "sortOrder", as::whole, {"sort_order", 10}),
  };
};

// Holds the reminder as an optional time and the due date as an optional number of days, so either
// can be absent without a special value standing for none.
template <>
struct Fields<QuickAddPreset> {
  using R = QuickAddPreset;
  static constexpr std::string_view name = "struct QuickAddPreset";
  static constexpr std::string_view table = "quick_add_presets";
  // Places count within one table only: `due_offset_days` is 2 here and 7 in the templates, and
  // `sort_order` is 9 here and 10 there. Entries copied from another record's table therefore need
  // new numbers.
  static constexpr auto fields = std::tuple{
      field(&R::id, "id", as::text, {"id", 0}, Fill::NewId),
      field(&R::name, "name", as::text, {"name", 1}),
      field(&R::due_offset_days, "dueOffsetDays", as::optional_whole, {"due_offset_days", 2}),
      field(&R::reminder_time, "reminderTime", as::optional_text, {"reminder_time", 3}),
      field(&R::priority, "priority", as::whole, {"priority", 4}),
      field(&R::tag_ids, "tagIds", as::text_list, {"tag_ids_json", 5}),
      field(&R::repeat_rule, "repeatRule", as::optional_text, {"repeat_rule", 6}),
      field(&R::created_at, "createdAt", as::text, {"created_at", 7}, Fill::Now),
      field(&R::updated_at, "updatedAt", as::text, {"updated_at", 8}, Fill::Now),
      field(&R::sort_order, "sortOrder", as::whole, {"sort_order", 9}),
  };
};

// A stored set of filter choices. Scope, list filter and reminder are plain texts that this table
// does not restrict to certain words.
template <>
struct Fields<SavedFilter> {
  using R = SavedFilter;
  static constexpr std::string_view name = "struct SavedFilter";
  static constexpr std::string_view table = "saved_filters";
  // Two lists are kept in the row, one column each: tag ids as texts and priorities as whole
  // numbers. The kind has to match the member, so `priorities` takes as::whole_list where the
  // other records have a single as::whole.
  static constexpr auto fields = std::tuple{
      field(&R::id, "id", as::text, {"id", 0}, Fill::NewId),
      field(&R::name, "name", as::text, {"name", 1}),
      field(&R::scope, "scope", as::text, {"scope", 2}),
      field(&R::list_filter, "listFilter", as::text, {"list_filter", 3}),
      field(&R::tag_ids, "tagIds", as::text_list, {"tag_ids_json", 4}),
      field(&R::priorities, "priorities", as::whole_list, {"priorities_json", 5}),
      field(&R::reminder, "reminder", as::text, {"reminder", 6}),
      field(&R::created_at, "createdAt", as::text, {"created_at", 7}, Fill::Now),
      field(&R::updated_at, "updatedAt", as::text, {"updated_at", 8}, Fill::Now),
      field(&R::sort_order, "sortOrder", as::whole, {"sort_order", 9}),
  };
};

template <>
struct Fields<AdvancedReminder> {
  using R = AdvancedReminder;
  static constexpr std::string_view name = "struct AdvancedReminder";
  static constexpr std::string_view table = "advanced_reminders";
  // Three fields are marked Fill::Now, `remindAt` among them, so a fresh reminder is set for the
  // moment it was made until the maker gives another time. `firedAt` and `dismissedAt` are
  // optional and have no Fill; fill_fresh handles std::string members only, so a Fill mark on an
  // optional text would do nothing. Places 13 to 16 stand early in the JSON, between lower ones,
  // and the next free place is 17.
  static constexpr auto fields = std::tuple{
      field(&R::id, "id", as::text, {"id", 0}, Fill::NewId),
      field(&R::source_plan_id, "sourcePlanId", as::optional_text, {"source_plan_id", 13}),
      field(&R::repeat_until_done, "repeatUntilDone", as::flag, {"repeat_until_done", 14}),
      field(&R::todo_id, "todoId", as::text, {"todo_id", 1}),
      field(&R::remind_at, "remindAt", as::text, {"remind_at", 2}, Fill::Now),
      field(&R::kind, "kind", as::text, {"kind", 3}),
      field(&R::label, "label", as::text, {"label", 4}),
      field(&R::offset_minutes, "offsetMinutes", as::optional_whole, {"offset_minutes", 5}),
      field(&R::repeat_interval_minutes, "repeatIntervalMinutes", as::optional_whole, {"repeat_interval_minutes", 6}),
      field(&R::cycle_mode, "cycleMode", as::optional_text, {"cycle_mode", 15}, Omit::WhenUnset),
      field(&R::calendar_rule, "calendarRule", as::free_json, {"calendar_rule", 16}, Omit::WhenUnset),
      field(&R::repeat_remaining, "repeatRemaining", as::whole, {"repeat_remaining", 7}),
      field(&R::status, "status", as::text, {"status", 8}),
      field(&R::fired_at, "firedAt", as::optional_text, {"fired_at", 9}),
      field(&R::dismissed_at, "dismissedAt", as::optional_text, {"dismissed_at", 10}),
      field(&R::created_at, "createdAt", as::text, {"created_at", 11}, Fill::Now),
      field(&R::updated_at, "updatedAt", as::text, {"updated_at", 12}, Fill::Now),
  };
};

// Kept in `app_meta` by keys of its own (load_app_data.cpp), not in a table of records.
template <>
struct Fields<MigrationInfo> {
  using R = MigrationInfo;
  static constexpr std::string_view name = "struct MigrationInfo";
  // With no table and no columns, this record cannot be loaded or stored row by row as the ones
  // above are.
  static constexpr std::string_view table = {};
  // The import time is optional and has no Fill, so a default value does not claim that an import
  // took place.
  static constexpr auto fields = std::tuple{
      field(&R::imported_legacy_data, "importedLegacyData", as::flag, no_column),
      field(&R::legacy_source, "legacySource", as::optional_text, no_column),
      field(&R::imported_at, "importedAt", as::optional_text, no_column),
  };
};

// The whole snapshot as one record, so that its outer keys follow the same order and omission
// rules as the records inside it.
template <>
struct Fields<AppSnapshot> {
  using R = AppSnapshot;
  static constexpr std::string_view name = "struct AppSnapshot";
  static constexpr std::string_view table = {};
  // The lists use as::records and the single migration entry as::record, each member's own table
  // describing what lies inside. `privacy` comes first and may be left out, whereas `settings` has
  // no Omit mark. A new kind of record needs an entry here as well as its own table, or it will
  // not be part of the snapshot.
  static constexpr auto fields = std::tuple{
      field(&R::privacy, "privacy", as::free_json, no_column, Omit::WhenUnset),
      field(&R::schema_version, "schemaVersion", as::whole, no_column),
      field(&R::todos, "todos", as::records, no_column),
      field(&R::notes, "notes", as::records, no_column),
      field(&R::categories, "categories", as::records, no_column),
      field(&R::tags, "tags", as::records, no_column),
      field(&R::templates, "templates", as::records, no_column),
      field(&R::quick_add_presets, "quickAddPresets", as::records, no_column),
      field(&R::saved_filters, "savedFilters", as::records, no_column),
      field(&R::advanced_reminders, "advancedReminders", as::records, no_column),
      field(&R::settings, "settings", as::any_json, no_column),
      field(&R::migration, "migration", as::record, no_column),
  };
};

// Stops the build when a table's column places do not pass the check. The list is written by hand
// and names the eight records that have a database table; a new one with columns has to be added,
// or mistakes in its numbers go unnoticed by the compiler.
static_assert(columns_are_numbered<TodoRecord>() && columns_are_numbered<CategoryRecord>() &&
              columns_are_numbered<NoteRecord>() && columns_are_numbered<TagRecord>() &&
              columns_are_numbered<TodoTemplate>() && columns_are_numbered<QuickAddPreset>() &&
              columns_are_numbered<SavedFilter>() && columns_are_numbered<AdvancedReminder>());

}  // namespace velmora::storage::snapshot
