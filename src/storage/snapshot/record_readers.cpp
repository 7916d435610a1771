/*
 * Gives the table-driven reader templates plain, non-template entry points, one per record type,
 * so callers need only the declarations and not the templates. A JSON value goes through
 * `read_one` or, for a list of categories, straight to `detail::read_records`; both turn a located
 * read error into text and hand out a record only when the whole read succeeded. The key functions
 * expose the same tables the readers walk, so the two cannot disagree.
 */
#include "storage/snapshot/record_readers.hpp"

#include "storage/snapshot/record_reading.hpp"

namespace velmora::storage::snapshot {
namespace {

template <class Record>
std::expected<Record, std::string> read_one(const Json& v) {
  Record out;
  // A returned error means failure and an empty status means success. Fields are written into
  // `out` as they are read, so a failure at the third key leaves two already set; returning only
  // the text drops that half-read record.
  if (auto error = detail::read_record(v, out)) return std::unexpected(error->text());
  return out;
}

template <class Record>
std::span<const std::string_view> keys_of() {
  // The span views the static table itself, not a copy, so it outlives the call. Its order is also
  // the position order of the array form: the value at index 2 is read as the third key.
  return record_keys<Record>;
}

}  // namespace

std::expected<TodoRecord, std::string> deserialize_todo_record(const Json& v) { return read_one<TodoRecord>(v); }
// Having `extras`, a step takes the other branch of `read_record`, where no fresh ids or times are
// filled in: a missing key keeps what the default-constructed step holds.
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
  // The first bad element refuses the list: with a good element 0 and a bad element 1 the caller
  // gets only the error at `[1]`. An empty array gives an empty vector, while null is refused as
  // not a sequence.
  if (auto error = detail::read_records(v, out)) return std::unexpected(error->text());
  return out;
}

std::span<const std::string_view> todo_record_field() { return keys_of<TodoRecord>(); }
// Lists the table's keys only; extra keys kept in a step do not appear here.
std::span<const std::string_view> todo_step_field() { return keys_of<TodoStep>(); }
std::span<const std::string_view> completion_time_change_field() { return keys_of<CompletionTimeChange>(); }
std::span<const std::string_view> category_record_field() { return keys_of<CategoryRecord>(); }
std::span<const std::string_view> note_record_field() { return keys_of<NoteRecord>(); }
std::span<const std::string_view> tag_record_field() { return keys_of<TagRecord>(); }
std::span<const std::string_view> todo_template_field() { return keys_of<TodoTemplate>(); }
std::span<const std::string_view> quick_add_preset_field() { return keys_of<QuickAddPreset>(); }
std::span<const std::string_view> saved_filter_field() { return keys_of<SavedFilter>(); }
std::span<const std::string_view> advanced_reminder_field() { return keys_of<AdvancedReminder>(); }

}  // namespace velmora::storage::snapshot
