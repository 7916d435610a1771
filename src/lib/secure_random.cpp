/*
 * Fills a buffer from the kernel's random source and, for identifiers, spells it in hexadecimal. A
 * failure partway discards the bytes already drawn, so callers get the full count or an error.
 */
#include "lib/secure_random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace velmora::lib {

std::expected<std::vector<std::uint8_t>, std::string> secure_random_bytes(std::size_t count) {
  std::vector<std::uint8_t> out(count);
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked (large requests, signals); keep asking.
  while (filled < count) {
    const ssize_t got = ::getrandom(out.data() + filled, count - filled, 0);
    if (got < 0) {
      // A signal that arrives before any byte was delivered is no failure, so the same request is
      // repeated.
      if (errno == EINTR) continue;
      return std::unexpected(std::string("random source failed: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return out;
}

std::expected<std::string, std::string> random_hex_id(std::size_t bytes) {
  auto raw = secure_random_bytes(bytes);
  if (!raw) return std::unexpected(std::move(raw.error()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (std::uint8_t b : *raw) {
    // High half first: 0x3f becomes "3f".
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

}  // namespace velmora::lib
