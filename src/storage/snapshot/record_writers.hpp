// Writers of the snapshot's records. Every record is an object with its keys in a fixed order;
// an absent optional value is written as null, except the keys a record leaves out:
//   to-do: `titleReferences` when empty, `scheduleHasTime` and `repeatOccurrenceEdited` when
//          false, `listId` when absent;
//   category: `titleReferences` when empty;
//   advanced reminder: `cycleMode` and `calendarRule` when absent;
//   snapshot: `privacy` when absent.
// A step is written with its kept extra keys first (ascending), then its eight known keys.
//
// The text forms are compact JSON (the stored `steps_json`, `completion_time_changes_json` and
// `title_references_json` columns, and the snapshot reply). The tree forms keep the same key
// order in an nlohmann::ordered_json; converted into an nlohmann::json their keys come out sorted.
//
// Writing never fails. Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

// Appends the compact text of a list value: texts, whole numbers, free JSON values, steps or
// completion changes (the stored list columns).
void append_json_list(std::string& out, const std::vector<std::string>& values);
void append_json_list(std::string& out, const std::vector<std::int64_t>& values);
void append_json_list(std::string& out, const std::vector<Json>& values);
void append_json_list(std::string& out, const std::vector<TodoStep>& steps);
void append_json_list(std::string& out, const std::vector<CompletionTimeChange>& changes);

// Compact text of a step list / completion-change list / list of free JSON values.
std::string serialize_todo_step(const std::vector<TodoStep>& steps);
std::string serialize_completion_time_change(const std::vector<CompletionTimeChange>& changes);
std::string serialize_json_list(const std::vector<Json>& values);

// Trees.
OrderedJson serialize_todo_steps(const std::vector<TodoStep>& steps);
OrderedJson serialize_category_records(const std::vector<CategoryRecord>& categories);
OrderedJson record_to_json(const TodoRecord& record);
OrderedJson record_to_json(const TodoStep& record);
OrderedJson record_to_json(const CompletionTimeChange& record);
OrderedJson record_to_json(const CategoryRecord& record);
OrderedJson record_to_json(const NoteRecord& record);
OrderedJson record_to_json(const TagRecord& record);
OrderedJson record_to_json(const TodoTemplate& record);
OrderedJson record_to_json(const QuickAddPreset& record);
OrderedJson record_to_json(const SavedFilter& record);
OrderedJson record_to_json(const AdvancedReminder& record);
OrderedJson record_to_json(const MigrationInfo& record);

}  // namespace velmora::storage::snapshot
