/*
 * Converts between bytes and Base64 text by packing each group into a 24-bit number: three bytes
 * on one side, four 6-bit values on the other. Both directions size the output first and write
 * through a raw pointer, so the size calculations must cover every write. Decoding looks
 * characters up in a table built at compile time and treats the last group apart.
 */
#include "lib/base64.hpp"

#include <array>

namespace velmora::lib {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real values end at 63, so this one alone has the high bit set. Several looked-up values can thus
// be OR-ed together and checked with one test.
constexpr std::uint8_t kInvalid = 0xFF;

// Character -> 6-bit value, kInvalid for everything else ('=' included: padding is handled apart).
constexpr std::array<std::uint8_t, 256> make_decoder() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}
constexpr auto kDecoder = make_decoder();

// Where char is signed, a byte of 0x80 or above would be a negative index without the cast.
std::uint8_t value_of(char c) { return kDecoder[static_cast<unsigned char>(c)]; }

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups, padding included: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.resize((bytes.size() + 2) / 3 * 4);
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The bytes 4D 61 6E become 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 0x3F];
    *o++ = kAlphabet[(v >> 6) & 0x3F];
    *o++ = kAlphabet[v & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    // The missing bytes count as zero bits: 4D alone gives 19 and 16, so "TQ==".
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 0x3F];
    *o++ = '=';
    *o++ = '=';
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 0x3F];
    *o++ = kAlphabet[(v >> 6) & 0x3F];
    *o++ = '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (text.empty()) return out;

  // Only the last group may carry padding; every group before it is four alphabet characters.
  const std::size_t full = text.size() - 4;
  // Reserves three bytes for the last group, the most it can hold; the resize at the end cuts the
  // excess. "TWFuTQ==" gets 6 bytes here and keeps 4.
  out.resize(full / 4 * 3 + 3);
  std::uint8_t* o = out.data();
  for (std::size_t i = 0; i < full; i += 4) {
    const std::uint8_t a = value_of(text[i]), b = value_of(text[i + 1]), c = value_of(text[i + 2]), d = value_of(text[i + 3]);
    if ((a | b | c | d) & 0x80) return std::nullopt;  // kInvalid is the only value with the high bit
    const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    *o++ = static_cast<std::uint8_t>(v >> 16);
    *o++ = static_cast<std::uint8_t>(v >> 8);
    *o++ = static_cast<std::uint8_t>(v);
  }

  const std::string_view last = text.substr(full);
  const std::uint8_t a = value_of(last[0]), b = value_of(last[1]);
  // Also refuses '=' as the first or second character of the group, since the table has no value
  // for it.
  if ((a | b) & 0x80) return std::nullopt;
  std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12);
  if (last[2] == '=') {
    // One byte: "xx==", and the 4 low bits of the second character must be zero.
    if (last[3] != '=' || (b & 0x0F) != 0) return std::nullopt;
    *o++ = static_cast<std::uint8_t>(v >> 16);
  } else {
    const std::uint8_t c = value_of(last[2]);
    if (c & 0x80) return std::nullopt;
    v |= std::uint32_t{c} << 6;
    if (last[3] == '=') {
      // Two bytes: "xxx=", and the 2 low bits of the third character must be zero.
      if ((c & 0x03) != 0) return std::nullopt;
      *o++ = static_cast<std::uint8_t>(v >> 16);
      *o++ = static_cast<std::uint8_t>(v >> 8);
    } else {
      const std::uint8_t d = value_of(last[3]);
      if (d & 0x80) return std::nullopt;
      v |= d;
      *o++ = static_cast<std::uint8_t>(v >> 16);
      *o++ = static_cast<std::uint8_t>(v >> 8);
      *o++ = static_cast<std::uint8_t>(v);
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace velmora::lib
