#include "storage/load/row_mappers.hpp"

#include <algorithm>
#include <limits>

#include "storage/snapshot/stored_text.hpp"

// Reads one column into a field, or leaves the mapper with the column's error.
#define VELMORA_COLUMN(field, read)                                    \
  do {                                                                 \
    auto value_ = (read);                                              \
    if (!value_) return std::unexpected(std::move(value_.error()));    \
    field = std::move(*value_);                                        \
  } while (false)

namespace velmora::storage::load {
namespace {

using snap::Json;

// Most stored lists are empty; they skip the parser.
bool is_empty_list(std::string_view text) { return text == "[]"; }

std::optional<Json> parse_array(std::string_view text) {
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
  return parsed;
}

StorageResult<std::vector<std::string>> text_list(const RowCursor& row, int column) {
  auto text = row.text_view(column);
  if (!text) return std::unexpected(std::move(text.error()));
  std::vector<std::string> out;
  if (is_empty_list(*text)) return out;
  auto array = parse_array(*text);
  if (!array) return out;
  out.reserve(array->size());
  for (auto& element : *array) {
    if (!element.is_string()) return std::vector<std::string>{};
    out.push_back(std::move(element.get_ref<std::string&>()));
  }
  return out;
}

StorageResult<std::vector<Json>> json_list(const RowCursor& row, int column) {
  auto text = row.text_view(column);
  if (!text) return std::unexpected(std::move(text.error()));
  std::vector<Json> out;
  if (is_empty_list(*text)) return out;
  auto array = parse_array(*text);
  if (!array) return out;
  out.reserve(array->size());
  for (auto& element : *array) out.push_back(std::move(element));
  return out;
}

// Whole numbers only: a fraction (even 3.0) or a non-number empties the list.
StorageResult<std::vector<std::int64_t>> whole_list(const RowCursor& row, int column) {
  auto text = row.text_view(column);
  if (!text) return std::unexpected(std::move(text.error()));
  std::vector<std::int64_t> out;
  if (is_empty_list(*text)) return out;
  auto array = parse_array(*text);
  if (!array) return out;
  for (const auto& element : *array) {
    if (element.is_number_integer() && !element.is_number_unsigned()) {
      out.push_back(element.get<std::int64_t>());
    } else if (element.is_number_unsigned() &&
               element.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      out.push_back(static_cast<std::int64_t>(element.get<std::uint64_t>()));
    } else {
      return std::vector<std::int64_t>{};
    }
  }
  return out;
}

std::vector<snap::TodoStep> lenient_steps(std::string_view text) {
  if (is_empty_list(text)) return {};
  auto steps = snap::deserialize_todo_step(text);
  if (!steps) return {};
  return std::move(*steps);
}

std::vector<snap::CompletionTimeChange> lenient_completion_changes(std::string_view text) {
  if (is_empty_list(text)) return {};
  auto changes = snap::deserialize_completion_time_changes(text);
  if (!changes) return {};
  return std::move(*changes);
}

StorageResult<std::vector<snap::TodoStep>> step_list(const RowCursor& row, int column) {
  auto text = row.text_view(column);
  if (!text) return std::unexpected(std::move(text.error()));
  return lenient_steps(*text);
}

StorageResult<std::optional<std::uint32_t>> unsigned_count(const RowCursor& row, int column) {
  auto value = row.optional_integer(column);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return std::optional<std::uint32_t>();
  if (**value < 0 || **value > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(row.out_of_range(column, **value));
  }
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(**value));
}

// 99, not 100, is the largest stored progress: a finished to-do is marked done instead.
StorageResult<std::uint8_t> progress(const RowCursor& row, int column) {
  auto value = row.integer(column);
  if (!value) return std::unexpected(std::move(value.error()));
  if (*value < 0) return std::uint8_t{0};
  if (*value > 99) return std::uint8_t{99};
  return static_cast<std::uint8_t>(*value);
}

// The one strict JSON column: any JSON value; null reads as none.
StorageResult<std::optional<Json>> strict_json(const RowCursor& row, int column) {
  auto text = row.optional_text(column);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::optional<Json>();
  try {
    Json parsed = Json::parse(**text);
    if (parsed.is_null()) return std::optional<Json>();
    return std::optional<Json>(std::move(parsed));
  } catch (const Json::exception& error) {
    return std::unexpected(row.conversion_error(column, error.what()));
  }
}

}  // namespace

StorageResult<snap::TodoRecord> map_todo_row_without_lists(const RowCursor& row, TodoListTexts& lists) {
  snap::TodoRecord r;
  VELMORA_COLUMN(r.id, row.text(0));
  VELMORA_COLUMN(r.title, row.text(1));
  VELMORA_COLUMN(r.is_done, row.boolean(2));
  VELMORA_COLUMN(r.created_at, row.text(3));
  VELMORA_COLUMN(r.completed_at, row.optional_text(4));
  VELMORA_COLUMN(r.due_date, row.optional_text(5));
  VELMORA_COLUMN(r.due_end_date, row.optional_text(6));
  VELMORA_COLUMN(r.remind_at, row.optional_text(7));
  VELMORA_COLUMN(r.reminder_fired, row.boolean(8));
  VELMORA_COLUMN(r.notes, row.text(9));
  VELMORA_COLUMN(r.sort_order, row.integer(10));
  VELMORA_COLUMN(r.priority, row.integer(11));
  VELMORA_COLUMN(r.category_id, row.text(12));
  VELMORA_COLUMN(r.repeat_rule, row.optional_text(13));
  VELMORA_COLUMN(r.repeat_series_id, row.optional_text(14));
  VELMORA_COLUMN(r.repeat_parent_id, row.optional_text(15));
  VELMORA_COLUMN(lists.steps, row.text(16));
  VELMORA_COLUMN(r.deleted_at, row.optional_text(17));
  VELMORA_COLUMN(r.is_pinned, row.boolean(18));
  VELMORA_COLUMN(r.pin_order, row.integer(19));
  VELMORA_COLUMN(r.repeat_occurrence_date, row.optional_text(20));
  VELMORA_COLUMN(r.reminder_acknowledged_at, row.optional_text(21));
  VELMORA_COLUMN(lists.completion_time_changes, row.text(22));
  VELMORA_COLUMN(r.updated_at, row.optional_text(23));
  VELMORA_COLUMN(r.schedule_has_time, row.boolean(24));
  VELMORA_COLUMN(r.list_id, row.optional_text(25));
  VELMORA_COLUMN(r.repeat_ahead_count, unsigned_count(row, 26));
  VELMORA_COLUMN(r.repeat_content_version, row.optional_text(27));
  VELMORA_COLUMN(r.repeat_occurrence_edited, row.boolean(28));
  VELMORA_COLUMN(r.progress_percent, progress(row, 29));
  VELMORA_COLUMN(r.title_references, json_list(row, 30));
  return r;
}

void read_todo_lists(snap::TodoRecord& todo, const TodoListTexts& lists) {
  todo.steps = lenient_steps(lists.steps);
  todo.completion_time_changes = lenient_completion_changes(lists.completion_time_changes);
}

StorageResult<snap::TodoRecord> map_todo_row(const RowCursor& row) {
  TodoListTexts lists;
  auto todo = map_todo_row_without_lists(row, lists);
  if (todo) read_todo_lists(*todo, lists);
  return todo;
}

void sort_todos(std::vector<snap::TodoRecord>& todos) {
  const auto before = [&](std::size_t a, std::size_t b) {
    if (todos[a].sort_order != todos[b].sort_order) return todos[a].sort_order < todos[b].sort_order;
    return todos[a].created_at < todos[b].created_at;
  };
  std::vector<std::size_t> order(todos.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Records are large: sort their positions, then move each record once.
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  std::stable_sort(order.begin(), order.end(), before);
  std::vector<snap::TodoRecord> sorted;
  sorted.reserve(todos.size());
  for (std::size_t i : order) sorted.push_back(std::move(todos[i]));
  todos = std::move(sorted);
}

StorageResult<snap::CategoryRecord> map_category_row(const RowCursor& row) {
  snap::CategoryRecord r;
  VELMORA_COLUMN(r.id, row.text(0));
  VELMORA_COLUMN(r.title, row.text(1));
  VELMORA_COLUMN(r.kind, row.integer(2));
  VELMORA_COLUMN(r.sort_order, row.integer(3));
  VELMORA_COLUMN(r.content, row.text(4));
  VELMORA_COLUMN(r.created_at, row.text(5));
  VELMORA_COLUMN(r.updated_at, row.text(6));
  VELMORA_COLUMN(r.is_floating, row.boolean(7));
  VELMORA_COLUMN(r.float_left, row.optional_real(8));
  VELMORA_COLUMN(r.float_top, row.optional_real(9));
  VELMORA_COLUMN(r.float_width, row.real(10));
  VELMORA_COLUMN(r.float_height, row.real(11));
  VELMORA_COLUMN(r.is_float_pinned, row.boolean(12));
  VELMORA_COLUMN(r.is_archived, row.boolean(13));
  VELMORA_COLUMN(r.archived_at, row.optional_text(14));
  VELMORA_COLUMN(r.archived_from_index, row.optional_integer(15));
  VELMORA_COLUMN(r.rail_pin_order, row.integer(16));
  VELMORA_COLUMN(r.deleted_at, row.optional_text(17));
  VELMORA_COLUMN(r.tag_ids, text_list(row, 18));
  VELMORA_COLUMN(r.title_references, json_list(row, 19));
  return r;
}

StorageResult<snap::TagRecord> map_tag_row(const RowCursor& row) {
  snap::TagRecord r;
  VELMORA_COLUMN(r.id, row.text(0));
  VELMORA_COLUMN(r.name, row.text(1));
  VELMORA_COLUMN(r.color, row.text(2));
  VELMORA_COLUMN(r.sort_order, row.integer(3));
  return r;
}

StorageResult<snap::NoteRecord> map_legacy_note_row(const RowCursor& row) {
  snap::NoteRecord r;
  VELMORA_COLUMN(r.id, row.text(0));
  VELMORA_COLUMN(r.title, row.text(1));
  VELMORA_COLUMN(r.content, row.text(2));
  VELMORA_COLUMN(r.created_at, row.text(3));
  VELMORA_COLUMN(r.updated_at, row.text(4));
  VELMORA_COLUMN(r.sort_order, row.integer(5));
  return r;
}

StorageResult<snap::TodoTemplate> map_todo_template_row(const RowCursor& row) {
  snap::TodoTemplate r;
  VELMORA_COLUMN(r.id, row.text(0));
  VELMORA_COLUMN(r.name, row.text(1));
  VELMORA_COLUMN(r.title, row.text(2));
  VELMORA_COLUMN(r.notes, row.text(3));
  VELMORA_COLUMN(r.priority, row.integer(4));
  VELMORA_COLUMN(r.tag_ids, text_list(row, 5));
  VELMORA_COLUMN(r.steps, step_list(row, 6));
  VELMORA_COLUMN(r.due_offset_days, row.optional_integer(7));
  VELMORA_COLUMN(r.created_at, row.text(8));
  VELMORA_COLUMN(r.updated_at, row.text(9));
  VELMORA_COLUMN(r.sort_order, row.integer(10));
  return r;
}

StorageResult<snap::QuickAddPreset> map_quick_add_preset_row(const RowCursor& row) {
  snap::QuickAddPreset r;
  VELMORA_COLUMN(r.id, row.text(0));
  VELMORA_COLUMN(r.name, row.text(1));
  VELMORA_COLUMN(r.due_offset_days, row.optional_integer(2));
  VELMORA_COLUMN(r.reminder_time, row.optional_text(3));
  VELMORA_COLUMN(r.priority, row.integer(4));
  VELMORA_COLUMN(r.tag_ids, text_list(row, 5));
  VELMORA_COLUMN(r.repeat_rule, row.optional_text(6));
  VELMORA_COLUMN(r.created_at, row.text(7));
  VELMORA_COLUMN(r.updated_at, row.text(8));
  VELMORA_COLUMN(r.sort_order, row.integer(9));
  return r;
}

StorageResult<snap::SavedFilter> map_saved_filter_row(const RowCursor& row) {
  snap::SavedFilter r;
  VELMORA_COLUMN(r.id, row.text(0));
  VELMORA_COLUMN(r.name, row.text(1));
  VELMORA_COLUMN(r.scope, row.text(2));
  VELMORA_COLUMN(r.list_filter, row.text(3));
  VELMORA_COLUMN(r.tag_ids, text_list(row, 4));
  VELMORA_COLUMN(r.priorities, whole_list(row, 5));
  VELMORA_COLUMN(r.reminder, row.text(6));
  VELMORA_COLUMN(r.created_at, row.text(7));
  VELMORA_COLUMN(r.updated_at, row.text(8));
  VELMORA_COLUMN(r.sort_order, row.integer(9));
  return r;
}

StorageResult<snap::AdvancedReminder> map_advanced_reminder_row(const RowCursor& row) {
  snap::AdvancedReminder r;
  VELMORA_COLUMN(r.id, row.text(0));
  VELMORA_COLUMN(r.todo_id, row.text(1));
  VELMORA_COLUMN(r.remind_at, row.text(2));
  VELMORA_COLUMN(r.kind, row.text(3));
  VELMORA_COLUMN(r.label, row.text(4));
  VELMORA_COLUMN(r.offset_minutes, row.optional_integer(5));
  VELMORA_COLUMN(r.repeat_interval_minutes, row.optional_integer(6));
  VELMORA_COLUMN(r.repeat_remaining, row.integer(7));
  VELMORA_COLUMN(r.status, row.text(8));
  VELMORA_COLUMN(r.fired_at, row.optional_text(9));
  VELMORA_COLUMN(r.dismissed_at, row.optional_text(10));
  VELMORA_COLUMN(r.created_at, row.text(11));
  VELMORA_COLUMN(r.updated_at, row.text(12));
  VELMORA_COLUMN(r.source_plan_id, row.optional_text(13));
  VELMORA_COLUMN(r.repeat_until_done, row.boolean(14));
  VELMORA_COLUMN(r.cycle_mode, row.optional_text(15));
  VELMORA_COLUMN(r.calendar_rule, strict_json(row, 16));
  return r;
}

StorageResult<std::vector<snap::CategoryRecord>> load_categories(AccountStore& store) {
  return load_rows(store.connection, kCategoryQuery, &map_category_row);
}

StorageResult<std::vector<snap::NoteRecord>> load_legacy_notes(AccountStore& store) {
  return load_rows(store.connection, kLegacyNoteQuery, &map_legacy_note_row);
}

}  // namespace velmora::storage::load
