/*
 * Checks one JSON value against the kind a record field wants and copies it into the caller's
 * variable, or returns a read error with the mismatch text. Integer readers share one
 * range-checked template, and lists of texts and whole numbers share another that runs a
 * single-value reader per element and adds the position to its error. Optional readers take null
 * as "no value" before applying the plain rule. A status of nullopt means success.
 */
#include "storage/snapshot/value_kinds.hpp"

#include <limits>
#include <utility>

#include "lib/json_value_text.hpp"

namespace velmora::storage::snapshot::kind {
namespace {

constexpr std::string_view kString = "a string";
constexpr std::string_view kBoolean = "a boolean";
constexpr std::string_view kSequence = "a sequence";

// Integers of the JSON tree are either signed or unsigned 64-bit; anything else (a fraction, a
// number too large for 64 bits, which the parser keeps as floating point) is another kind.
template <class T>
ReadStatus integer(const Json& v, std::string_view wanted, T& out) {
  // Unsigned must be tested first, because is_number_integer() is also true for unsigned values.
  // Read through the signed branch, 18446744073709551615 would come out as -1 and pass the i64
  // range check.
  if (v.is_number_unsigned()) {
    const auto u = v.get_ref<const Json::number_unsigned_t&>();
    if (!std::in_range<T>(u)) return ReadError{{}, lib::invalid_value(v, wanted)};
    out = static_cast<T>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto i = v.get_ref<const Json::number_integer_t&>();
    // std::in_range compares by mathematical value, so -1 is refused for u8 and u32 instead of
    // wrapping to a large number.
    if (!std::in_range<T>(i)) return ReadError{{}, lib::invalid_value(v, wanted)};
    out = static_cast<T>(i);
    return std::nullopt;
  }
  return wrong_type(v, wanted);
}

template <class T, class Element>
ReadStatus list(const Json& v, std::vector<T>& out, Element element) {
  if (!v.is_array()) return wrong_type(v, kSequence);
  const auto& items = v.get_ref<const Json::array_t&>();
  out.clear();
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    T value{};
    // The index is put on the error here, as the element reader knows only its own value. For
    // ["a", 5] the error carries index 1 and `out` is left holding "a".
    if (auto error = element(items[i], value)) return at_index(std::move(*error), i);
    out.push_back(std::move(value));
  }
  return std::nullopt;
}

}  // namespace

ReadError wrong_type(const Json& found, std::string_view wanted) {
  return ReadError{{}, lib::invalid_type(found, wanted)};
}

ReadStatus text(const Json& v, std::string& out) {
  if (!v.is_string()) return wrong_type(v, kString);
  out = v.get_ref<const std::string&>();
  return std::nullopt;
}

ReadStatus optional_text(const Json& v, std::optional<std::string>& out) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (!v.is_string()) return wrong_type(v, kString);
  out = v.get_ref<const std::string&>();
  return std::nullopt;
}

ReadStatus whole(const Json& v, std::int64_t& out) { return integer<std::int64_t>(v, "i64", out); }

ReadStatus optional_whole(const Json& v, std::optional<std::int64_t>& out) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  // Reading into a local keeps `out` as it was when the value is refused.
  std::int64_t value = 0;
  if (auto error = whole(v, value)) return error;
  out = value;
  return std::nullopt;
}

ReadStatus byte(const Json& v, std::uint8_t& out) { return integer<std::uint8_t>(v, "u8", out); }

ReadStatus optional_count(const Json& v, std::optional<std::uint32_t>& out) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  std::uint32_t value = 0;
  if (auto error = integer<std::uint32_t>(v, "u32", value)) return error;
  out = value;
  return std::nullopt;
}

ReadStatus real(const Json& v, double& out) {
  // Whole numbers are accepted too: 300 reads as 300.0, and integers beyond 2^53 may be rounded.
  if (!v.is_number()) return wrong_type(v, "f64");
  out = v.get<double>();
  return std::nullopt;
}

ReadStatus optional_real(const Json& v, std::optional<double>& out) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  double value = 0;
  if (auto error = real(v, value)) return error;
  out = value;
  return std::nullopt;
}

ReadStatus flag(const Json& v, bool& out) {
  if (!v.is_boolean()) return wrong_type(v, kBoolean);
  out = v.get<bool>();
  return std::nullopt;
}

ReadStatus text_list(const Json& v, std::vector<std::string>& out) { return list(v, out, &text); }

ReadStatus whole_list(const Json& v, std::vector<std::int64_t>& out) { return list(v, out, &whole); }

// Elements are copied unchecked, nulls included, so only a value that is not an array fails.
ReadStatus free_json_list(const Json& v, std::vector<Json>& out) {
  if (!v.is_array()) return wrong_type(v, kSequence);
  out = v.get_ref<const Json::array_t&>();
  return std::nullopt;
}

}  // namespace velmora::storage::snapshot::kind
