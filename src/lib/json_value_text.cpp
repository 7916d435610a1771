// The wording is fixed because pages and their tests compare the texts byte for byte: floats are
// written in their shortest round-trip form, with a ".0" when integral and in
// exponent form outside [1e-4, 1e16); strings are quoted with the escapes of a debug print.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "lib/json_value_text.hpp"

namespace velmora::lib {

using Json = nlohmann::json;
namespace {

std::string float_text(double v) {
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  // Shortest round-trip digits in the form d[.ddd]e±XX.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (ec != std::errc{}) return "0.0";
  std::string sci(buf, end);
  std::string sign;
  if (sci.front() == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const auto e_at = sci.find('e');
  std::string digits = sci.substr(0, e_at);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  const int exponent = std::stoi(sci.substr(e_at + 1));

  const double magnitude = std::fabs(v);
  if (magnitude < 1e-4 || magnitude >= 1e16) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "e" + std::to_string(exponent);
  }
  std::string out = sign;
  if (exponent < 0) {
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    return out;
  }
  const auto int_len = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= int_len) return out + digits + std::string(int_len - digits.size(), '0') + ".0";
  return out + digits.substr(0, int_len) + "." + digits.substr(int_len);
}

constexpr std::string_view kCutMark = "…";

std::string_view quoted_value_prefix(std::string_view value) {
  if (value.size() <= kQuotedValueBytes) return value;
  std::size_t cut = kQuotedValueBytes;
  // Back to the first byte of the character the cut would split (at most three continuation
  // bytes; text that is not UTF-8 is cut where the limit falls).
  const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80; };
  for (std::size_t back = 0; back < 3 && cut > 0 && continues(cut); ++back) --cut;
  if (continues(cut)) cut = kQuotedValueBytes;
  return value.substr(0, cut);
}

void append_unicode_escape(std::string& out, std::uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(code));
  out += buf;
}

std::string debug_quoted(std::string_view whole) {
  const std::string_view s = quoted_value_prefix(whole);
  std::string out = "\"";
  out.reserve(s.size() + kCutMark.size() + 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7f) {
      append_unicode_escape(out, c);
    } else if (c == 0xc2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9f) {
      // C1 control characters (U+0080..U+009F) are escaped like the C0 ones.
      append_unicode_escape(out, static_cast<unsigned char>(s[i + 1]));
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() < whole.size()) out += kCutMark;
  out += '"';
  return out;
}

}  // namespace

std::string quoted_value(std::string_view value) {
  const std::string_view prefix = quoted_value_prefix(value);
  std::string out(prefix);
  if (prefix.size() < value.size()) out += kCutMark;
  return out;
}

std::string describe_unexpected(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case Json::value_t::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::object:
    case Json::value_t::discarded: break;
  }
  return "map";
}

std::string invalid_type(const Json& found, std::string_view wanted) {
  return "invalid type: " + describe_unexpected(found) + ", expected " + std::string(wanted);
}

std::string invalid_value(const Json& found, std::string_view wanted) {
  return "invalid value: " + describe_unexpected(found) + ", expected " + std::string(wanted);
}

}  // namespace velmora::lib
