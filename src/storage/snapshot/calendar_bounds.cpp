/*
 * Converts window bounds between JSON and a struct. Text input is parsed first and then takes the
 * same path as an already parsed tree, where an array is matched by place and an object by key,
 * both through one field reader. The first failure ends the read with its message, so partly
 * filled bounds are never returned.
 */
#include "storage/snapshot/calendar_bounds.hpp"

#include <array>
#include <limits>
#include <utility>

#include "lib/json_value_text.hpp"
#include "storage/snapshot/json_output.hpp"
#include "storage/snapshot/read_error.hpp"
#include "storage/snapshot/stored_text.hpp"

namespace velmora::storage::snapshot {
namespace {

// The order is shared: an index here is also the array element's place and the case number in
// read_field, so reordering one alone would mix up fields.
constexpr std::array<std::string_view, 4> kKeys = {"x", "y", "width", "height"};

template <class T>
ReadStatus read_integer(const Json& v, std::string_view wanted, T& out) {
  if (v.is_number_unsigned() || v.is_number_integer()) {
    // The range is checked on the full 64-bit value before the narrowing cast, so for a u32
    // 4294967296 and -1 fail instead of wrapping to 0 and 4294967295.
    const bool fits = v.is_number_unsigned() ? std::in_range<T>(v.get<std::uint64_t>())
                                             : std::in_range<T>(v.get<std::int64_t>());
    if (!fits) return ReadError{{}, lib::invalid_value(v, wanted)};
    out = v.is_number_unsigned() ? static_cast<T>(v.get<std::uint64_t>()) : static_cast<T>(v.get<std::int64_t>());
    return std::nullopt;
  }
  // A float such as 10.0 ends here too, as it is neither integer kind.
  return ReadError{{}, lib::invalid_type(v, wanted)};
}

ReadStatus read_field(std::size_t field, const Json& v, CalendarBounds& b) {
  switch (field) {
    case 0: return read_integer(v, "i32", b.x);
    case 1: return read_integer(v, "i32", b.y);
    case 2: return read_integer(v, "u32", b.width);
    default: return read_integer(v, "u32", b.height);
  }
}

}  // namespace

std::expected<CalendarBounds, std::string> deserialize_calendar_bounds(const Json& value) {
  CalendarBounds bounds;
  if (value.is_array()) {
    const auto& items = value.get_ref<const Json::array_t&>();
    if (items.size() != kKeys.size()) {
      const std::string wanted =
          items.size() < kKeys.size() ? "struct CalendarBounds with 4 elements" : "fewer elements in array";
      return std::unexpected("invalid length " + std::to_string(items.size()) + ", expected " + wanted);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (auto error = read_field(i, items[i], bounds)) return std::unexpected(at_key(*error, kKeys[i]).text());
    }
    return bounds;
  }
  if (!value.is_object()) return std::unexpected(lib::invalid_type(value, "struct CalendarBounds"));
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const auto found = value.find(kKeys[i]);
    // Keys are looked up in kKeys order, so an empty object reports only `x` as missing.
    if (found == value.end()) return std::unexpected("missing field `" + std::string(kKeys[i]) + "`");
    if (auto error = read_field(i, *found, bounds)) return std::unexpected(at_key(*error, kKeys[i]).text());
  }
  return bounds;
}

std::expected<CalendarBounds, std::string> deserialize_calendar_bounds_text(std::string_view text) {
  auto tree = parse_guarding_keys(text, kKeys, 1);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return deserialize_calendar_bounds(*tree);
}

std::string serialize_calendar_bounds(const CalendarBounds& bounds) {
  std::string text;
  JsonText out(text);
  out.begin_object();
  out.key("x");
  out.integer(bounds.x);
  out.key("y");
  out.integer(bounds.y);
  out.key("width");
  out.unsigned_integer(bounds.width);
  out.key("height");
  out.unsigned_integer(bounds.height);
  out.end_object();
  return text;
}

}  // namespace velmora::storage::snapshot
