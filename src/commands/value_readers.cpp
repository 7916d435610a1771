// The value readers behind the argument kinds. Each accepts exactly the JSON kinds its target
// type can hold and otherwise returns the reader's text: "invalid type: ..." for a value of
// another kind (a fraction counts as another kind for the integer widths), "invalid value: ..."
// for an integer outside the width.
#include <limits>
#include <utility>

#include "commands/arguments.hpp"

namespace velmora::commands::read {
namespace {

constexpr std::string_view kString = "a string";
constexpr std::string_view kBoolean = "a boolean";
constexpr std::string_view kSequence = "a sequence";

template <class T>
std::expected<T, std::string> integer(const Json& v, std::string_view wanted) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (std::in_range<T>(u)) return static_cast<T>(u);
    return std::unexpected(invalid_value(v, wanted));
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (std::in_range<T>(i)) return static_cast<T>(i);
    return std::unexpected(invalid_value(v, wanted));
  }
  return std::unexpected(invalid_type(v, wanted));
}

template <class T, class Element>
std::expected<std::vector<T>, std::string> sequence(const Json& v, Element element) {
  if (!v.is_array()) return std::unexpected(invalid_type(v, kSequence));
  std::vector<T> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto value = element(item);
    if (!value) return std::unexpected(std::move(value.error()));
    out.push_back(std::move(*value));
  }
  return out;
}

}  // namespace

std::expected<std::string, std::string> string(const Json& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, kString));
  return v.get<std::string>();
}

std::expected<bool, std::string> boolean(const Json& v) {
  if (!v.is_boolean()) return std::unexpected(invalid_type(v, kBoolean));
  return v.get<bool>();
}

std::expected<double, std::string> number(const Json& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f64"));
  return v.get<double>();
}

std::expected<std::uint16_t, std::string> u16(const Json& v) { return integer<std::uint16_t>(v, "u16"); }
std::expected<std::uint32_t, std::string> u32(const Json& v) { return integer<std::uint32_t>(v, "u32"); }
std::expected<std::uint64_t, std::string> u64(const Json& v) { return integer<std::uint64_t>(v, "u64"); }
std::expected<std::int32_t, std::string> i32(const Json& v) { return integer<std::int32_t>(v, "i32"); }
std::expected<std::int64_t, std::string> i64(const Json& v) { return integer<std::int64_t>(v, "i64"); }

std::expected<std::vector<std::string>, std::string> strings(const Json& v) {
  return sequence<std::string>(v, &string);
}

std::expected<std::vector<double>, std::string> numbers(const Json& v) { return sequence<double>(v, &number); }

std::expected<std::vector<std::uint8_t>, std::string> bytes(const Json& v) {
  return sequence<std::uint8_t>(v, [](const Json& item) { return integer<std::uint8_t>(item, "u8"); });
}

}  // namespace velmora::commands::read
