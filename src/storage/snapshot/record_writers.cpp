#include "storage/snapshot/record_writers.hpp"

#include "storage/snapshot/json_output.hpp"
#include "storage/snapshot/record_writing.hpp"

namespace velmora::storage::snapshot {
namespace {

template <class Value>
OrderedJson tree_of(const Value& value) {
  OrderedTree out;
  if constexpr (requires { detail::write_record(out, value); }) {
    detail::write_record(out, value);
  } else {
    detail::write_records(out, value);
  }
  return out.take();
}

template <class Record>
std::string text_of_list(const std::vector<Record>& records) {
  std::string text;
  JsonText out(text);
  detail::write_records(out, records);
  return text;
}

}  // namespace

std::string serialize_todo_step(const std::vector<TodoStep>& steps) { return text_of_list(steps); }

std::string serialize_completion_time_change(const std::vector<CompletionTimeChange>& changes) {
  return text_of_list(changes);
}

std::string serialize_json_list(const std::vector<Json>& values) {
  std::string text;
  JsonText out(text);
  detail::write_free_list(out, values);
  return text;
}

OrderedJson serialize_todo_steps(const std::vector<TodoStep>& steps) { return tree_of(steps); }
OrderedJson serialize_category_records(const std::vector<CategoryRecord>& categories) {
  return tree_of(categories);
}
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
