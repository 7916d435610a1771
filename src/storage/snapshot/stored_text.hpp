// Reading record lists from stored JSON text: the `steps_json` columns of to-dos and templates and
// the `completion_time_changes_json` column of to-dos. Unlike a document that came through a
// command, stored text is read directly, so a known key repeated inside one record is noticed and
// refused ("[0]: duplicate field `title`"); a repeated extra key of a step keeps its last value.
// The text must be one JSON array of record objects with nothing but white space after it.
//
// What to do with a failure is the caller's (the row mappers use an empty list).
//
// Pure functions; any thread.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

std::expected<std::vector<TodoStep>, std::string> deserialize_todo_step(std::string_view text);
std::expected<std::vector<CompletionTimeChange>, std::string> deserialize_completion_time_changes(
    std::string_view text);

// Parses `text` into a tree, refusing a key of `guarded` that occurs twice in one object at the
// given depth of objects and arrays (1: the top value itself). Shared with the other readers of
// stored record text.
std::expected<Json, std::string> parse_guarding_keys(std::string_view text, std::span<const std::string_view> guarded,
                                                     std::size_t depth);

}  // namespace velmora::storage::snapshot
