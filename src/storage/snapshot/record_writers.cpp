/*
 * Binds the shared writing templates to two outputs: compact text appended to a string, and an
 * ordered tree. Text goes through `append_list`, trees through `tree_of`, and both end in the same
 * `detail` functions, so key order and omitted keys match between the forms. Each call builds its
 * own output object, so calls share no state beyond the string a caller passes in.
 */
#include "storage/snapshot/record_writers.hpp"

#include "storage/snapshot/json_output.hpp"
#include "storage/snapshot/record_writing.hpp"

namespace velmora::storage::snapshot {
namespace {

template <class Record>
OrderedJson tree_of(const Record& record) {
  OrderedTree out;
  detail::write_record(out, record);
  return out.take();
}

// Chosen over the single-record overload for vectors because it is the more specialised template;
// a vector has no field table for `write_record` to walk.
template <class Record>
OrderedJson tree_of(const std::vector<Record>& records) {
  OrderedTree out;
  detail::write_records(out, records);
  return out.take();
}

// `kind` is a tag whose type selects the `write_value` overload. With `as::whole_list`, the values
// 3 and 5 append `[3,5]`, and an empty list appends `[]`; existing content of `text` stays in
// front.
template <class Value, class Kind>
void append_list(std::string& text, const Value& values, Kind kind) {
  JsonText out(text);
  detail::write_value(out, values, kind);
}

template <class Value>
std::string text_of_list(const Value& values) {
  std::string text;
  // The element type picks the overload. These are defined further down, so this relies on their
  // declarations in the header.
  append_json_list(text, values);
  return text;
}

}  // namespace

void append_json_list(std::string& out, const std::vector<std::string>& values) {
  append_list(out, values, as::text_list);
}
void append_json_list(std::string& out, const std::vector<std::int64_t>& values) {
  append_list(out, values, as::whole_list);
}
// Elements are written as they are and none is filtered out, so a null element keeps its place in
// the list.
void append_json_list(std::string& out, const std::vector<Json>& values) { append_list(out, values, as::free_list); }
void append_json_list(std::string& out, const std::vector<TodoStep>& steps) { append_list(out, steps, as::records); }
void append_json_list(std::string& out, const std::vector<CompletionTimeChange>& changes) {
  append_list(out, changes, as::records);
}

// Takes a whole list and returns text, despite the singular name; `serialize_todo_steps` returns
// the tree of the same list.
std::string serialize_todo_step(const std::vector<TodoStep>& steps) { return text_of_list(steps); }

std::string serialize_completion_time_change(const std::vector<CompletionTimeChange>& changes) {
  return text_of_list(changes);
}

std::string serialize_json_list(const std::vector<Json>& values) { return text_of_list(values); }

OrderedJson serialize_todo_steps(const std::vector<TodoStep>& steps) { return tree_of(steps); }
OrderedJson serialize_category_records(const std::vector<CategoryRecord>& categories) {
  return tree_of(categories);
}
// Converting the result to a plain `Json` loses the table order, so keep it as `OrderedJson` where
// key order matters.
OrderedJson record_to_json(const TodoRecord& record) { return tree_of(record); }
OrderedJson record_to_json(const TodoStep& record) { return tree_of(record); }
OrderedJson record_to_json(const CompletionTimeChange& record) { return tree_of(record); }
OrderedJson record_to_json(const CategoryRecord& record) { return tree_of(record); }
OrderedJson record_to_json(const NoteRecord& record) { return tree_of(record); }
OrderedJson record_to_json(const TagRecord& record) { return tree_of(record); }
OrderedJson record_to_json(const TodoTemplate& record) { return tree_of(record); }
OrderedJson record_to_json(const QuickAddPreset& record) { return tree_of(record); }
OrderedJson record_to_json(const SavedFilter& record) { return tree_of(record); }
OrderedJson record_to_json(const AdvancedReminder& record) { return tree_of(record); }
OrderedJson record_to_json(const MigrationInfo& record) { return tree_of(record); }

}  // namespace velmora::storage::snapshot
