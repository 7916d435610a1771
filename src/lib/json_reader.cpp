#include "lib/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

namespace velmora::lib {

using Json = nlohmann::json;

bool nested_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

namespace {

// Reads one string of JSON text from its opening quote, moving `at` past its closing quote.
class StringReader {
 public:
  StringReader(const char*& at, const char* end) : at_(at), end_(end) {}

  // A string from its opening quote; appends the decoded text to `out`.
  bool string(std::string& out) {
    ++at_;
    for (;;) {
      const char* run = at_;
      while (at_ != end_) {
        const auto c = static_cast<unsigned char>(*at_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++at_;
      }
      out.append(run, at_);
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t length = utf8_length();
        if (length == 0) return false;
        out.append(at_, length);
        at_ += length;
        continue;
      }
      // An escape.
      if (end_ - at_ < 2) return false;
      const char kind = at_[1];
      at_ += 2;
      switch (kind) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t unit = 0;
          if (!code_unit(unit)) return false;
          if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!code_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, unit);
          break;
        }
        default: return false;
      }
    }
  }

 private:
  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hexadecimal digits after "\u".
  bool code_unit(std::uint32_t& unit) {
    if (end_ - at_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex(at_[i]);
      if (digit < 0) return false;
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    at_ += 4;
    return true;
  }

  static void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // The length of the well-formed UTF-8 sequence at `at_` (a lead byte of 0x80 or above), or 0.
  std::size_t utf8_length() const {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(at_[i]); };
    const auto left = static_cast<std::size_t>(end_ - at_);
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return 0;
    }
    if (left < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
  }

  const char*& at_;
  const char* end_;
};

// Reads JSON text straight into the JSON tree, several times faster than the library's
// parser on large texts (a full save carries the whole account). It yields exactly the tree
// the library would build, and gives up (nullopt) on anything it does not take apart itself:
// malformed text, a byte-order mark, numbers out of the 64-bit range or with more than 18
// digits, lone surrogate escapes, ill-formed UTF-8, nesting deeper than kMaxJsonDepth. The
// library then decides, so what is refused and how stays the library's.
class TreeReader {
 public:
  explicit TreeReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  std::optional<Json> read() {
    skip_space();
    Json tree;
    if (!value(tree, 0)) return std::nullopt;
    skip_space();
    if (at_ != end_) return std::nullopt;
    return tree;
  }

  // Whether some object of the text read gave one key more than once.
  bool repeated_key() const { return repeated_key_; }

 private:
  void skip_space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool value(Json& out, std::size_t depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        out = Json::string_t();
        return string(out.get_ref<Json::string_t&>());
      }
      case 't': out = true; return literal("true");
      case 'f': out = false; return literal("false");
      case 'n': out = nullptr; return literal("null");
      default: return number(out);
    }
  }

  bool object(Json& out, std::size_t depth) {
    if (depth > kMaxJsonDepth) return false;
    ++at_;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    skip_space();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
      return true;
    }
    std::string key;
    for (;;) {
      skip_space();
      if (at_ == end_ || *at_ != '"') return false;
      key.clear();
      if (!string(key)) return false;
      skip_space();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      skip_space();
      // A key given twice keeps its last value, as in the library's tree. The key moves into a
      // new member (try_emplace leaves it alone when the member exists).
      const auto [member, added] = members.try_emplace(std::move(key));
      if (!added) repeated_key_ = true;
      Json& slot = member->second;
      slot = nullptr;
      if (!value(slot, depth)) return false;
      skip_space();
      if (at_ == end_) return false;
      if (*at_ == ',') {
        ++at_;
        continue;
      }
      if (*at_ != '}') return false;
      ++at_;
      return true;
    }
  }

  bool array(Json& out, std::size_t depth) {
    if (depth > kMaxJsonDepth) return false;
    ++at_;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    skip_space();
    if (at_ != end_ && *at_ == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      skip_space();
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      skip_space();
      if (at_ == end_) return false;
      if (*at_ == ',') {
        ++at_;
        continue;
      }
      if (*at_ != ']') return false;
      ++at_;
      return true;
    }
  }

  // A string from its opening quote; appends the decoded text to `out`.
  bool string(std::string& out) { return StringReader(at_, end_).string(out); }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; integers become unsigned (or, negative,
  // signed) numbers, the others floating point, as the library reads them.
  bool number(Json& out) {
    const char* start = at_;
    const auto digits = [&] {
      const char* first = at_;
      while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
      return static_cast<std::size_t>(at_ - first);
    };
    const bool negative = at_ != end_ && *at_ == '-';
    if (negative) ++at_;
    const char* integral = at_;
    const std::size_t integral_digits = digits();
    if (integral_digits == 0 || (integral_digits > 1 && *integral == '0')) return false;
    bool whole = true;
    if (at_ != end_ && *at_ == '.') {
      ++at_;
      if (digits() == 0) return false;
      whole = false;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (digits() == 0) return false;
      whole = false;
    }
    if (whole) {
      // Up to 18 digits fit either kind; longer ones are left to the library's range handling.
      if (integral_digits > 18) return false;
      std::uint64_t magnitude = 0;
      for (const char* d = integral; d != at_; ++d) magnitude = magnitude * 10 + static_cast<std::uint64_t>(*d - '0');
      if (negative) {
        out = -static_cast<std::int64_t>(magnitude);
      } else {
        out = magnitude;
      }
      return true;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(start, at_, number);
    if (error != std::errc() || end != at_ || !std::isfinite(number)) return false;
    out = number;
    return true;
  }

  const char* at_;
  const char* end_;
  bool repeated_key_ = false;
};

}  // namespace

bool read_json_string(const char*& at, const char* end, std::string& out) {
  return at != end && *at == '"' && StringReader(at, end).string(out);
}

std::optional<Json> read_json_with_unique_keys(std::string_view text) {
  TreeReader reader(text);
  auto tree = reader.read();
  if (!tree || reader.repeated_key()) return std::nullopt;
  return tree;
}

std::expected<Json, std::string> read_json(std::string_view text) {
  if (auto tree = TreeReader(text).read()) return std::move(*tree);
  if (nested_deeper_than(text, kMaxJsonDepth)) return std::unexpected(std::string(kTooDeepText));
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

std::expected<nlohmann::ordered_json, std::string> read_ordered_json(std::string_view text) {
  if (nested_deeper_than(text, kMaxJsonDepth)) return std::unexpected(std::string(kTooDeepText));
  try {
    return nlohmann::ordered_json::parse(text.begin(), text.end());
  } catch (const nlohmann::ordered_json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace velmora::lib
