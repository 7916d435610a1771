// How every snapshot record is written, walking its field table (record_fields.hpp): its keys in
// table order, each value by its kind, the keys marked Omit::WhenUnset left out when false, empty
// or absent, and a record's kept extra keys (the step's) first. Templates over the output
// (JsonText or OrderedTree, json_output.hpp) so the text and the tree forms cannot drift apart.
// Internal to the snapshot writers.
//
// Pure functions; any thread.
#pragma once

#include <type_traits>

#include "storage/snapshot/json_output.hpp"
#include "storage/snapshot/record_fields.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot::detail {

template <class Out, class Record>
void write_record(Out& out, const Record& record);

template <class Out, class Record>
void write_records(Out& out, const std::vector<Record>& records) {
  out.begin_array();
  for (const auto& r : records) write_record(out, r);
  out.end_array();
}

// One value by the kind of its field.
template <class Out>
void write_value(Out& out, const std::string& v, as::Text) {
  out.string(v);
}
template <class Out>
void write_value(Out& out, const std::optional<std::string>& v, as::OptionalText) {
  optional_string(out, v);
}
template <class Out>
void write_value(Out& out, bool v, as::Flag) {
  out.boolean(v);
}
template <class Out>
void write_value(Out& out, std::int64_t v, as::Whole) {
  out.integer(v);
}
template <class Out>
void write_value(Out& out, const std::optional<std::int64_t>& v, as::OptionalWhole) {
  if (v) {
    out.integer(*v);
  } else {
    out.null();
  }
}
template <class Out>
void write_value(Out& out, std::uint8_t v, as::Percent) {
  out.unsigned_integer(v);
}
template <class Out>
void write_value(Out& out, const std::optional<std::uint32_t>& v, as::Count) {
  if (v) {
    out.unsigned_integer(*v);
  } else {
    out.null();
  }
}
template <class Out>
void write_value(Out& out, double v, as::Real) {
  out.real(v);
}
template <class Out>
void write_value(Out& out, const std::optional<double>& v, as::OptionalReal) {
  if (v) {
    out.real(*v);
  } else {
    out.null();
  }
}
template <class Out>
void write_value(Out& out, const std::vector<std::string>& values, as::TextList) {
  out.begin_array();
  for (const auto& v : values) out.string(v);
  out.end_array();
}
template <class Out>
void write_value(Out& out, const std::vector<std::int64_t>& values, as::WholeList) {
  out.begin_array();
  for (const auto v : values) out.integer(v);
  out.end_array();
}
template <class Out>
void write_value(Out& out, const std::vector<Json>& values, as::FreeList) {
  out.begin_array();
  for (const auto& v : values) out.json(v);
  out.end_array();
}
template <class Out, class Record>
void write_value(Out& out, const std::vector<Record>& records, as::Records) {
  write_records(out, records);
}
template <class Out>
void write_value(Out& out, const std::optional<Json>& v, as::FreeJson) {
  if (v) {
    out.json(*v);
  } else {
    out.null();
  }
}
template <class Out>
void write_value(Out& out, const Json& v, as::AnyJson) {
  out.json(v);
}
template <class Out, class Record>
void write_value(Out& out, const Record& record, as::Record) {
  write_record(out, record);
}

// False, zero, empty or absent (a nested record is never unset).
template <class Value>
bool is_unset(const Value& v) {
  if constexpr (std::is_arithmetic_v<Value>) {
    return v == Value{};
  } else if constexpr (requires { v.has_value(); }) {
    return !v.has_value();
  } else if constexpr (requires { v.empty(); }) {
    return v.empty();
  } else {
    return false;
  }
}

// Writes the record; `write_instead(out, value)` may write a field's value itself (and answer true).
template <class Out, class Record, class WriteInstead>
void write_record_with(Out& out, const Record& record, WriteInstead write_instead) {
  out.begin_object();
  if constexpr (requires { record.extras; }) {
    // The extras never hold a known key (the reader keeps only keys the record does not know).
    for (const auto& [key, value] : record.extras) {
      out.key(key);
      out.json(value);
    }
  }
  each_field<Record>([&](const auto& f) {
    const auto& value = record.*f.member;
    if (f.omit == Omit::WhenUnset && is_unset(value)) return;
    out.key(f.key);
    if (!write_instead(out, value)) write_value(out, value, f.kind);
  });
  out.end_object();
}

template <class Out, class Record>
void write_record(Out& out, const Record& record) {
  write_record_with(out, record, [](Out&, const auto&) { return false; });
}

}  // namespace velmora::storage::snapshot::detail
