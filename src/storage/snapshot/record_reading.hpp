// The shape rules every snapshot record is read by: an object whose known keys are read by their
// kind and whose other keys are skipped, or an array of the field values in key order (missing
// trailing values keep their defaults; more values than keys is a failure). Internal to the
// snapshot readers.
//
// The key tables are built once (function-local statics) and only read afterwards; any thread.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "storage/snapshot/read_error.hpp"
#include "storage/snapshot/snapshot_records.hpp"
#include "storage/snapshot/value_kinds.hpp"

namespace velmora::storage::snapshot::detail {

// The keys of a record in writing order, with a sorted copy for matching.
template <std::size_t N>
class KeyTable {
 public:
  explicit KeyTable(const std::array<std::string_view, N>& keys) : keys_(keys) {
    for (std::size_t i = 0; i < N; ++i) sorted_[i] = {keys[i], i};
    std::sort(sorted_.begin(), sorted_.end());
  }

  std::string_view key(std::size_t field) const { return keys_[field]; }
  const std::array<std::string_view, N>& keys() const { return keys_; }

  // The field of `key`, or N when the record does not know it. The members of a parsed tree come
  // in ascending key order, so the walk resumes at `cursor` and a record's keys are matched in one
  // pass over the table.
  std::size_t find(std::string_view key, std::size_t& cursor) const {
    while (cursor < N && sorted_[cursor].first < key) ++cursor;
    if (cursor < N && sorted_[cursor].first == key) return sorted_[cursor++].second;
    return N;
  }

 private:
  std::array<std::string_view, N> keys_;
  std::array<std::pair<std::string_view, std::size_t>, N> sorted_{};
};

template <std::size_t N>
using Present = std::bitset<N>;

// Reads the fields of one record into `out` (which holds the plain defaults) and marks the
// fields that were given. `read_field(field, value, out)` reads one field by its kind.
template <std::size_t N, class Record, class FieldReader>
ReadStatus read_fields(const Json& v, const KeyTable<N>& table, std::string_view expecting, FieldReader read_field,
                       Record& out, Present<N>& present) {
  if (v.is_object()) {
    std::size_t cursor = 0;
    for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
      const std::size_t field = table.find(key, cursor);
      if (field == N) continue;
      if (auto error = read_field(field, value, out)) return at_key(std::move(*error), table.key(field));
      present.set(field);
    }
    return std::nullopt;
  }
  if (v.is_array()) {
    const auto& items = v.get_ref<const Json::array_t&>();
    if (items.size() > N) {
      return ReadError{{}, "invalid length " + std::to_string(items.size()) + ", expected fewer elements in array"};
    }
    for (std::size_t field = 0; field < items.size(); ++field) {
      if (auto error = read_field(field, items[field], out)) return at_key(std::move(*error), table.key(field));
      present.set(field);
    }
    return std::nullopt;
  }
  return kind::wrong_type(v, expecting);
}

// A list of records, each read by `read_one(element, record)`.
template <class Record, class ReadOne>
ReadStatus read_list(const Json& v, std::vector<Record>& out, ReadOne read_one) {
  if (!v.is_array()) return kind::wrong_type(v, "a sequence");
  const auto& items = v.get_ref<const Json::array_t&>();
  out.clear();
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    Record record;
    if (auto error = read_one(items[i], record)) return at_index(std::move(*error), i);
    out.push_back(std::move(record));
  }
  return std::nullopt;
}

}  // namespace velmora::storage::snapshot::detail
