// Readers of the snapshot's records from a parsed JSON value (as the command layer hands it over).
//
// Every record but the step is an object whose known keys are read by their kind and whose other
// keys are skipped, or an array of its values in key order. A missing key takes the field's default;
// where that default is a new id or the current time it is made once per record read (so a record
// without `createdAt` and `updatedAt` gets the same text in both). The fields, their kinds and
// defaults are the record's table (record_fields.hpp). A present null is accepted only
// for optional kinds. Failures are the reader's text with the path of the offending key, such as
// "priority: invalid type: floating point `1.5`, expected i64".
//
// The step (`TodoStep`) is read from objects only and keeps every key it does not know.
//
// Pure functions (apart from new ids and the clock); any thread.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

std::expected<TodoRecord, std::string> deserialize_todo_record(const Json& v);
std::expected<TodoStep, std::string> deserialize_todo_step_value(const Json& v);
std::expected<CompletionTimeChange, std::string> deserialize_completion_time_change(const Json& v);
std::expected<CategoryRecord, std::string> deserialize_category_record(const Json& v);
std::expected<NoteRecord, std::string> deserialize_note_record(const Json& v);
std::expected<TagRecord, std::string> deserialize_tag_record(const Json& v);
std::expected<TodoTemplate, std::string> deserialize_todo_template(const Json& v);
std::expected<QuickAddPreset, std::string> deserialize_quick_add_preset(const Json& v);
std::expected<SavedFilter, std::string> deserialize_saved_filter(const Json& v);
std::expected<AdvancedReminder, std::string> deserialize_advanced_reminder(const Json& v);

// A list of categories (the `notes` argument of privacy_flush_private_notes); the failure names the
// position, such as "[2].kind: ...".
std::expected<std::vector<CategoryRecord>, std::string> deserialize_category_records(const Json& v);

// The keys of each record in writing order (the old data files are read with the same tables).
std::span<const std::string_view> todo_record_field();
std::span<const std::string_view> todo_step_field();
std::span<const std::string_view> completion_time_change_field();
std::span<const std::string_view> category_record_field();
std::span<const std::string_view> note_record_field();
std::span<const std::string_view> tag_record_field();
std::span<const std::string_view> todo_template_field();
std::span<const std::string_view> quick_add_preset_field();
std::span<const std::string_view> saved_filter_field();
std::span<const std::string_view> advanced_reminder_field();

}  // namespace velmora::storage::snapshot
