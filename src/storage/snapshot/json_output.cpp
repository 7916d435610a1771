/*
 * Writes JSON in two forms from one set of calls: JsonText appends compact text to the caller's
 * string, and OrderedTree builds an OrderedJson value. In JsonText the flag comma_ carries the
 * state between calls; short plain texts go out in one append, other strings through
 * append_escaped, which skips clean bytes eight at a time. In OrderedTree each new value passes
 * through place(), which puts it into the innermost open container. Callers pair every begin with
 * its end and give a key before each value of an object.
 */
#include "storage/snapshot/json_output.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora::storage::snapshot {
namespace {

constexpr auto kReplace = Json::error_handler_t::replace;

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when it is not one.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms and 0xF5 and above would pass
  // U+10FFFF, so they fall through to 0, as do stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b0 == 0xF0 && b1 < 0x90) return 0;  // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// Whether none of the eight bytes of `word` needs a second look: all are ASCII, none is a control
// character, a quote or a backslash.
bool plain_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  // Subtracting 1 from a zero byte borrows and sets its high bit; `~v` drops bytes whose high bit
  // was already set. A borrow can also mark the byte above, but only when a lower byte really was
  // zero, so the answer for the whole word stays right. The XOR below turns each byte equal to the
  // quote, 0x22, into such a zero.
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHigh;  // a byte below 0x20
  const std::uint64_t quote = has_zero(word ^ (kOnes * '"'));
  const std::uint64_t backslash = has_zero(word ^ (kOnes * '\\'));
  return ((word & kHigh) | control | quote | backslash) == 0;
}

void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;  // start of the pending run of bytes copied as they are
  for (std::size_t i = 0; i < s.size();) {
    // The last seven bytes or fewer go one by one, so the load stays inside the text; memcpy makes
    // it valid at any alignment.
    if (s.size() - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, sizeof word);
      if (plain_word(word)) {
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t n = utf8_length(s, i); n != 0) {
        i += n;
        continue;
      }
    }
    // For the text ab"c the quote is met with run 0 and i 2: `ab` is copied here, the escape
    // follows, and run becomes 3, so that `c` goes out with the final append.
    out.append(s.data() + run, i - run);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0x0F]);
        } else {
          out += "\xEF\xBF\xBD";  // a byte that is not UTF-8
        }
    }
    ++i;
    run = i;
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

}  // namespace

// ---- JsonText ---------------------------------------------------------------------------------

void JsonText::separate() {
  if (comma_) out_.push_back(',');
  comma_ = true;
}

void JsonText::begin_object() {
  separate();
  out_.push_back('{');
  comma_ = false;
}

void JsonText::end_object() {
  out_.push_back('}');
  comma_ = true;
}

void JsonText::begin_array() {
  separate();
  out_.push_back('[');
  comma_ = false;
}

void JsonText::end_array() {
  out_.push_back(']');
  comma_ = true;
}

void JsonText::key(std::string_view name) {
  if (!append_short_plain(name, ":")) {
    separate();
    append_escaped(out_, name);
    out_.push_back(':');
  }
  comma_ = false;
}

void JsonText::string(std::string_view s) {
  if (append_short_plain(s, {})) return;
  separate();
  append_escaped(out_, s);
}

bool JsonText::append_short_plain(std::string_view s, std::string_view after) {
  constexpr std::size_t kShort = 60;
  const bool plain = s.size() <= kShort && std::all_of(s.begin(), s.end(), [](char ch) {
                       const auto c = static_cast<unsigned char>(ch);
                       return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
                     });
  if (!plain || after.size() > 1) return false;
  // 60 bytes of text, two quotes, a comma and one character of `after` make 64, exactly the
  // buffer; this is why a longer `after` is refused above.
  char text[kShort + 4];
  char* at = text;
  if (comma_) *at++ = ',';
  *at++ = '"';
  std::memcpy(at, s.data(), s.size());
  at += s.size();
  *at++ = '"';
  if (!after.empty()) *at++ = after.front();
  out_.append(text, static_cast<std::size_t>(at - text));
  comma_ = true;
  return true;
}

void JsonText::null() {
  separate();
  out_ += "null";
}

void JsonText::boolean(bool b) {
  separate();
  out_ += b ? "true" : "false";
}

void JsonText::integer(std::int64_t i) {
  separate();
  // The longest 64-bit values, signed or unsigned, take 20 characters, so the conversion cannot
  // run out of room and `ec` needs no check.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
  out_.append(buf, end);
}

void JsonText::unsigned_integer(std::uint64_t u) {
  separate();
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, u);
  out_.append(buf, end);
}

void JsonText::real(double d) {
  separate();
  // The JSON library's number form, so that text and tree agree to the byte.
  out_ += Json(d).dump();
}

void JsonText::json(const Json& value) {
  separate();
  // An indent of -1 gives the compact form. With the library's default handler a string that is
  // not UTF-8 would throw here instead of being replaced.
  out_ += value.dump(-1, ' ', false, kReplace);
}

// The text goes in unchecked and unescaped, and a comma is counted for it, so it has to be a
// complete, non-empty value.
void JsonText::raw(std::string_view text) {
  separate();
  out_.append(text);
}

// ---- OrderedTree ------------------------------------------------------------------------------

OrderedJson& OrderedTree::place(OrderedJson value) {
  // With no container open the value becomes the root, and a second one replaces the first, unlike
  // JsonText, which would list both with a comma.
  if (open_.empty()) {
    root_ = std::move(value);
    return root_;
  }
  OrderedJson& parent = *open_.back();
  if (parent.is_object()) {
    // Record keys are unique by construction, so the map's own duplicate search is skipped.
    auto& members = parent.get_ref<OrderedJson::object_t&>();
    members.emplace_back(std::move(pending_key_), std::move(value));
    pending_key_.clear();
    return members.back().second;
  }
  auto& items = parent.get_ref<OrderedJson::array_t&>();
  items.push_back(std::move(value));
  return items.back();
}

// The stack holds pointers into the containers' own storage. They stay valid because new values go
// to the innermost container only: a parent cannot grow, and so move its children, until the child
// is closed and its pointer popped.
void OrderedTree::begin_object() { open_.push_back(&place(OrderedJson::object())); }
void OrderedTree::end_object() { open_.pop_back(); }
void OrderedTree::begin_array() { open_.push_back(&place(OrderedJson::array())); }
void OrderedTree::end_array() { open_.pop_back(); }
void OrderedTree::key(std::string_view name) { pending_key_.assign(name); }
void OrderedTree::string(std::string_view s) { place(OrderedJson(std::string(s))); }
void OrderedTree::null() { place(OrderedJson(nullptr)); }
void OrderedTree::boolean(bool b) { place(OrderedJson(b)); }
void OrderedTree::integer(std::int64_t i) { place(OrderedJson(i)); }
void OrderedTree::unsigned_integer(std::uint64_t u) { place(OrderedJson(u)); }
void OrderedTree::real(double d) { place(std::isfinite(d) ? OrderedJson(d) : OrderedJson(nullptr)); }
void OrderedTree::json(const Json& value) { place(OrderedJson(value)); }

}  // namespace velmora::storage::snapshot
