/*
 * Draws 16 random bytes, overwrites the version and variant bits, and spells the result as
 * hyphenated hexadecimal.
 */
#include "lib/uuid.hpp"

#include <algorithm>

#include "lib/secure_random.hpp"

namespace velmora::lib {

std::string uuid_v4_text(std::array<std::uint8_t, 16> bytes) {
  // Only the fixed bits change, which leaves 122 random ones: 0xFF becomes 0x4F here and 0xBF in
  // byte 8.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens go before these bytes, giving groups of 4, 2, 2, 2 and 6 bytes.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

std::expected<std::string, std::string> new_uuid_v4() {
  auto random = secure_random_bytes(16);
  if (!random) return std::unexpected(std::move(random.error()));
  std::array<std::uint8_t, 16> bytes{};
  std::ranges::copy(*random, bytes.begin());
  return uuid_v4_text(bytes);
}

}  // namespace velmora::lib
