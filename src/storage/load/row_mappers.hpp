// One mapper per table: a row of the table's fixed load query (the query text is given with each
// mapper) to one snapshot record, and the two loaders that collect all categories and all plain
// notes. Columns are read by position with the kinds of row_cursor.hpp. JSON list columns are read
// leniently: text that is not an array of the expected elements gives an empty list and the load
// goes on. A value of the wrong storage class, a `repeat_ahead_count` outside the unsigned 32-bit
// range or a `calendar_rule` that is not JSON fails the whole load with a Database error.
//
// Threading: the caller holds the account slot's lock (or owns a store not yet installed).
#pragma once

#include <string_view>
#include <vector>

#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/load/row_cursor.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::load {

namespace snap = storage::snapshot;

// Rows come in storage order: SQLite would sort the wide rows in a temporary b-tree, which costs
// several times more than sorting the records by (sort_order, created_at) afterwards
// (`sort_todos`).
inline constexpr std::string_view kTodoQuery =
    "SELECT id,title,is_done,created_at,completed_at,due_date,due_end_date,remind_at,reminder_fired,notes,sort_order,"
    "priority,category_id,repeat_rule,repeat_series_id,repeat_parent_id,steps_json,deleted_at,is_pinned,pin_order,"
    "repeat_occurrence_date,reminder_acknowledged_at,completion_time_changes_json,updated_at,schedule_has_time,"
    "list_id,repeat_ahead_count,repeat_content_version,repeat_occurrence_edited,progress_percent,"
    "title_references_json FROM todos";
inline constexpr std::string_view kCategoryQuery =
    "SELECT id,title,kind,sort_order,content,created_at,updated_at,is_floating,float_left,float_top,float_width,"
    "float_height,is_float_pinned,is_archived,archived_at,archived_from_index,rail_pin_order,deleted_at,tag_ids_json,"
    "title_references_json FROM categories ORDER BY sort_order";
inline constexpr std::string_view kTagQuery = "SELECT id,name,color,sort_order FROM tags ORDER BY sort_order,name";
inline constexpr std::string_view kLegacyNoteQuery =
    "SELECT id,title,content,created_at,updated_at,sort_order FROM legacy_notes ORDER BY sort_order";
inline constexpr std::string_view kTodoTemplateQuery =
    "SELECT id,name,title,notes,priority,tag_ids_json,steps_json,due_offset_days,created_at,updated_at,sort_order "
    "FROM todo_templates ORDER BY sort_order,created_at";
inline constexpr std::string_view kQuickAddPresetQuery =
    "SELECT id,name,due_offset_days,reminder_time,priority,tag_ids_json,repeat_rule,created_at,updated_at,sort_order "
    "FROM quick_add_presets ORDER BY sort_order,created_at";
inline constexpr std::string_view kSavedFilterQuery =
    "SELECT id,name,scope,list_filter,tag_ids_json,priorities_json,reminder,created_at,updated_at,sort_order "
    "FROM saved_filters ORDER BY sort_order,created_at";
inline constexpr std::string_view kAdvancedReminderQuery =
    "SELECT id,todo_id,remind_at,kind,label,offset_minutes,repeat_interval_minutes,repeat_remaining,status,fired_at,"
    "dismissed_at,created_at,updated_at,source_plan_id,repeat_until_done,cycle_mode,calendar_rule "
    "FROM advanced_reminders ORDER BY remind_at,created_at";

// `tagIds` stays empty: the load fills it from `todo_tags`.
StorageResult<snap::TodoRecord> map_todo_row(const RowCursor& row);

// The same mapping in two halves, so that a large load can read the two stored record lists
// (the slow part) on several threads: the first half leaves `steps` and `completionTimeChanges`
// empty and hands back their stored texts; the second reads them leniently into the record.
struct TodoListTexts {
  std::string steps;
  std::string completion_time_changes;
};
StorageResult<snap::TodoRecord> map_todo_row_without_lists(const RowCursor& row, TodoListTexts& lists);
void read_todo_lists(snap::TodoRecord& todo, const TodoListTexts& lists);

// Puts to-dos in load order: `sort_order`, then `created_at` compared by bytes as SQLite does;
// equal pairs keep their storage order.
void sort_todos(std::vector<snap::TodoRecord>& todos);
// The three privacy fields stay false, false and absent: the privacy lock sets them.
StorageResult<snap::CategoryRecord> map_category_row(const RowCursor& row);
StorageResult<snap::TagRecord> map_tag_row(const RowCursor& row);
StorageResult<snap::NoteRecord> map_legacy_note_row(const RowCursor& row);
StorageResult<snap::TodoTemplate> map_todo_template_row(const RowCursor& row);
StorageResult<snap::QuickAddPreset> map_quick_add_preset_row(const RowCursor& row);
StorageResult<snap::SavedFilter> map_saved_filter_row(const RowCursor& row);
StorageResult<snap::AdvancedReminder> map_advanced_reminder_row(const RowCursor& row);

// Runs `query` and maps every row with `mapper`, in query order; the first failing row ends it.
template <class Record>
StorageResult<std::vector<Record>> load_rows(Connection& connection, std::string_view query,
                                             StorageResult<Record> (*mapper)(const RowCursor&)) {
  auto cursor = RowCursor::open(connection, query);
  if (!cursor) return std::unexpected(std::move(cursor.error()));
  std::vector<Record> records;
  for (;;) {
    auto row = cursor->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return records;
    auto record = mapper(*cursor);
    if (!record) return std::unexpected(std::move(record.error()));
    records.push_back(std::move(*record));
  }
}

StorageResult<std::vector<snap::CategoryRecord>> load_categories(AccountStore& store);
StorageResult<std::vector<snap::NoteRecord>> load_legacy_notes(AccountStore& store);

}  // namespace velmora::storage::load
