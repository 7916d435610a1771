/*
 * Translates between bytes and Z85 text, four bytes to five characters, with each group handled as
 * one big-endian number written in base 85. Neither direction pads: input that is not a whole
 * number of groups is refused, and empty input gives an empty result.
 */
#include "lib/z85.hpp"

#include <array>

namespace velmora::lib {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Character -> digit value, 0xFF for characters outside the alphabet.
constexpr std::array<std::uint8_t, 256> make_decoder() {
  std::array<std::uint8_t, 256> table{};
  table.fill(0xFF);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}
// Built at compile time from the encoding alphabet, so the two directions cannot disagree.
constexpr auto kDecoder = make_decoder();

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char group[5];
    // Remainders come out lowest digit first, so the group is filled from its end. Bytes 00 00 00
    // 56 (hex) make 86, which is 1 * 85 + 1, written "00011".
    for (int k = 4; k >= 0; --k) {
      group[k] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
  if (text.size() % 5 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    // Needs 64 bits: 85^5 - 1 is 4,437,053,124, which would wrap in 32 bits and slip past the
    // range check below.
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      const std::uint8_t digit = kDecoder[static_cast<unsigned char>(text[i + k])];
      if (digit == 0xFF) return std::nullopt;
      value = value * 85 + digit;
    }
    // Five digits can spell values up to 85^5 - 1, above what four bytes hold.
    if (value > 0xFFFFFFFFull) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
  }
  return out;
}

}  // namespace velmora::lib
