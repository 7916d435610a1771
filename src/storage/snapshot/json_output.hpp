// Two outputs for the record writers, with one interface, so each record's key order and skip rules
// are written down once and serve both the compact text of the snapshot reply and stored columns
// (JsonText) and a JSON tree that keeps the key order (OrderedTree).
//
// Compact text: no white space between tokens, the standard JSON escapes, characters outside ASCII
// as UTF-8 (bytes that are not UTF-8 become U+FFFD), real numbers in their shortest form with a
// fractional part (300 is "300.0"), non-finite reals as null. The text equals the tree's dump.
// Values written one after another outside any container are separated by commas, as the items of
// a list without its brackets.
//
// Each output object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

class JsonText {
 public:
  explicit JsonText(std::string& out) : out_(out) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void string(std::string_view s);
  void null();
  void boolean(bool b);
  void integer(std::int64_t i);
  void unsigned_integer(std::uint64_t u);
  void real(double d);
  void json(const Json& value);
  // A value already written as compact text by a JsonText.
  void raw(std::string_view text);

 private:
  void separate();
  // Keys and values are mostly short ASCII texts that need no escape: such a text is written with
  // its comma, quotes and `after` (at most one character) in one append, which costs less than
  // the single characters one by one. False, with nothing written, for any other text.
  bool append_short_plain(std::string_view s, std::string_view after);

  std::string& out_;
  // Whether the next key or value follows one in the same container and needs a comma. Closing a
  // container and writing a value set it; opening a container and writing a key clear it.
  bool comma_ = false;
};

class OrderedTree {
 public:
  OrderedTree() = default;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void string(std::string_view s);
  void null();
  void boolean(bool b);
  void integer(std::int64_t i);
  void unsigned_integer(std::uint64_t u);
  void real(double d);
  void json(const Json& value);

  // The finished tree (valid once every container is closed).
  OrderedJson take() { return std::move(root_); }

 private:
  OrderedJson& place(OrderedJson value);

  OrderedJson root_;
  std::vector<OrderedJson*> open_;
  std::string pending_key_;
};

// Writes an optional value: the value, or null when absent.
template <class Out>
void optional_string(Out& out, const std::optional<std::string>& s) {
  if (s) {
    out.string(*s);
  } else {
    out.null();
  }
}

}  // namespace velmora::storage::snapshot
