// How every snapshot record is read, walking its field table (record_fields.hpp): an object whose
// known keys are read by their kind and whose other keys are skipped, or an array of the field
// values in key order (missing trailing values keep their defaults; more values than keys is a
// failure). Absent keys take the field's default, where that is a new id or the current time made
// once per record. A record with `extras` (the step) is read from objects only and keeps the keys
// it does not know there. Internal to the snapshot readers.
//
// The key tables are built once (function-local statics) and only read afterwards; any thread.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "storage/snapshot/read_error.hpp"
#include "storage/snapshot/record_defaults.hpp"
#include "storage/snapshot/record_fields.hpp"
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

template <class Record>
const KeyTable<field_count<Record>>& key_table() {
  static const KeyTable<field_count<Record>> table(record_keys<Record>);
  return table;
}

template <std::size_t N>
using Present = std::bitset<N>;

template <class Record>
ReadStatus read_record(const Json& v, Record& out);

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

template <class Record>
ReadStatus read_records(const Json& v, std::vector<Record>& out) {
  return read_list(v, out, [](const Json& item, Record& record) { return read_record(item, record); });
}

// One value by the kind of its field.
inline ReadStatus read_value(const Json& v, std::string& out, as::Text) { return kind::text(v, out); }
inline ReadStatus read_value(const Json& v, std::optional<std::string>& out, as::OptionalText) {
  return kind::optional_text(v, out);
}
inline ReadStatus read_value(const Json& v, bool& out, as::Flag) { return kind::flag(v, out); }
inline ReadStatus read_value(const Json& v, std::int64_t& out, as::Whole) { return kind::whole(v, out); }
inline ReadStatus read_value(const Json& v, std::optional<std::int64_t>& out, as::OptionalWhole) {
  return kind::optional_whole(v, out);
}
inline ReadStatus read_value(const Json& v, std::uint8_t& out, as::Percent) { return kind::byte(v, out); }
inline ReadStatus read_value(const Json& v, std::optional<std::uint32_t>& out, as::Count) {
  return kind::optional_count(v, out);
}
inline ReadStatus read_value(const Json& v, double& out, as::Real) { return kind::real(v, out); }
inline ReadStatus read_value(const Json& v, std::optional<double>& out, as::OptionalReal) {
  return kind::optional_real(v, out);
}
inline ReadStatus read_value(const Json& v, std::vector<std::string>& out, as::TextList) {
  return kind::text_list(v, out);
}
inline ReadStatus read_value(const Json& v, std::vector<std::int64_t>& out, as::WholeList) {
  return kind::whole_list(v, out);
}
inline ReadStatus read_value(const Json& v, std::vector<Json>& out, as::FreeList) {
  return kind::free_json_list(v, out);
}
template <class Record>
ReadStatus read_value(const Json& v, std::vector<Record>& out, as::Records) {
  return read_records(v, out);
}
inline ReadStatus read_value(const Json& v, std::optional<Json>& out, as::FreeJson) {
  if (v.is_null()) {
    out.reset();
  } else {
    out = v;
  }
  return std::nullopt;
}
inline ReadStatus read_value(const Json& v, Json& out, as::AnyJson) {
  out = v;
  return std::nullopt;
}
template <class Record>
ReadStatus read_value(const Json& v, Record& out, as::Record) {
  return read_record(v, out);
}

// The reader of each field of Record, by its place in the table.
template <class Record>
using FieldReader = ReadStatus (*)(const Json&, Record&);

template <class Record, std::size_t I>
ReadStatus read_field(const Json& v, Record& out) {
  constexpr const auto& f = std::get<I>(Fields<Record>::fields);
  return read_value(v, out.*f.member, f.kind);
}

template <class Record>
inline constexpr auto field_readers = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<FieldReader<Record>, sizeof...(I)>{&read_field<Record, I>...};
}(std::make_index_sequence<field_count<Record>>{});

// Reads the fields of one record into `out` (which holds the plain defaults) and marks the
// fields that were given.
template <class Record>
ReadStatus read_fields(const Json& v, Record& out, Present<field_count<Record>>& present) {
  constexpr std::size_t N = field_count<Record>;
  const auto& table = key_table<Record>();
  const auto& readers = field_readers<Record>;
  if (v.is_object()) {
    std::size_t cursor = 0;
    for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
      const std::size_t field = table.find(key, cursor);
      if (field == N) continue;
      if (auto error = readers[field](value, out)) return at_key(std::move(*error), table.key(field));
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
      if (auto error = readers[field](items[field], out)) return at_key(std::move(*error), table.key(field));
      present.set(field);
    }
    return std::nullopt;
  }
  return kind::wrong_type(v, Fields<Record>::name);
}

// Object form only; a key the record does not know is kept, as it came, among the extras.
template <class Record>
ReadStatus read_with_extras(const Json& v, Record& out) {
  constexpr std::size_t N = field_count<Record>;
  if (!v.is_object()) return kind::wrong_type(v, Fields<Record>::name);
  const auto& table = key_table<Record>();
  std::size_t cursor = 0;
  for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
    const std::size_t field = table.find(key, cursor);
    if (field == N) {
      out.extras.insert_or_assign(out.extras.end(), key, value);
      continue;
    }
    if (auto error = field_readers<Record>[field](value, out)) return at_key(std::move(*error), table.key(field));
  }
  return std::nullopt;
}

template <class Record>
ReadStatus read_record(const Json& v, Record& out) {
  if constexpr (requires { out.extras; }) {
    return read_with_extras(v, out);
  } else {
    Present<field_count<Record>> present;
    if (auto error = read_fields(v, out, present)) return error;
    fill_fresh(out, [&](std::size_t field) { return !present[field]; });
    return std::nullopt;
  }
}

}  // namespace velmora::storage::snapshot::detail
