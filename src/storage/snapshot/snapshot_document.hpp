// The snapshot document: all user data of one account as one JSON object, handed to the web UI by
// `load_snapshot` and back by `save_snapshot`.
//
// Reading takes the value the command layer parsed (a tree, so a repeated key has already been
// reduced to its last value), refuses a document that is not an object (records inside it may
// also be arrays of their field values), checks shapes and value kinds, fills every absent member and field
// from its default and skips unknown keys. The first problem refuses the whole document with a
// reason naming where and what, e.g. "todos[0].priority: invalid type: floating point `1.5`,
// expected i64". `save_snapshot` reads its argument as
//   commands::arg::Record<AppSnapshot>{"snapshot", &deserialize_app_snapshot}
// which wraps the reason as "invalid args `snapshot` for command `save_snapshot`: <reason>".
//
// Writing gives compact JSON text with every record's keys in their fixed order (record_writers.hpp
// lists the keys a record leaves out); it never fails on a document the reader could produce.
//
// Pure functions (apart from new ids and the clock in defaults); any thread.
#pragma once

#include <expected>
#include <string>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

std::expected<AppSnapshot, std::string> deserialize_app_snapshot(const Json& value);

std::string serialize_app_snapshot(const AppSnapshot& snapshot);

// The same document as a tree with the same key order.
OrderedJson app_snapshot_to_json(const AppSnapshot& snapshot);

// The first-run data of an account: the to-do list category "待办" (kind 1, sort order 0) and the
// note "便签" (kind 0, sort order 1), one empty plain note, the ten first-run settings (among them
// `activeCategoryId`, the list's id), `schemaVersion` 10, no privacy, the default migration.
AppSnapshot default_app_data();

}  // namespace velmora::storage::snapshot
