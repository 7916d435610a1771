/*
 * Reads facts from an answer's headers and repairs its body into valid UTF-8. The header functions
 * look names up through header_value, so letter case in a name does not matter.
 */
#include "service_client/answer_text.hpp"

#include <algorithm>
#include <cctype>

namespace velmora::service_client {

std::optional<std::string> server_request_id(const Headers& headers) {
  auto id = header_value(headers, "x-request-id");
  if (!id || id->empty() || id->size() > 64) return std::nullopt;
  // The unsigned parameter keeps bytes above 0x7F from reaching std::isalnum as negative values,
  // which is undefined.
  const bool plain = std::ranges::all_of(*id, [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
  if (!plain) return std::nullopt;
  return id;
}

bool is_json_answer(const Headers& headers) {
  // A substring search, so "application/json; charset=utf-8" passes; letter case in the value does
  // matter.
  const auto type = header_value(headers, "content-type");
  return type && type->find("application/json") != std::string::npos;
}

std::string lossy_utf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    // Bounds for the second byte. They are narrowed after E0 and F0 to refuse overlong forms,
    // after ED to refuse surrogates, and after F4 to stay within U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (c < 0x80) length = 1;
    else if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    // No sequence can start with this byte, so it alone is replaced.
    if (length == 0) {
      text += kReplacement;
      ++i;
      continue;
    }
    // The longest valid prefix of a broken sequence becomes one replacement character.
    std::size_t valid = 1;
    for (; valid < length && i + valid < bytes.size(); ++valid) {
      const auto next = static_cast<unsigned char>(bytes[i + valid]);
      const unsigned char lo = valid == 1 ? low : 0x80, hi = valid == 1 ? high : 0xBF;
      if (next < lo || next > hi) break;
    }
    if (valid == length) {
      text.append(bytes.substr(i, length));
    } else {
      text += kReplacement;
    }
    // Skips only the bytes that fitted: for E2 82 41, valid stops at 2, one replacement is
    // written, and the next round keeps 41 as "A".
    i += valid;
  }
  return text;
}

}  // namespace velmora::service_client
