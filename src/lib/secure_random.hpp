// Random bytes from the operating system (getrandom). Fails only when the source fails.
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace velmora::lib {

std::expected<std::vector<std::uint8_t>, std::string> secure_random_bytes(std::size_t count);

// `bytes` random bytes as lower-case hexadecimal (2 * bytes characters); for unique file names.
std::expected<std::string, std::string> random_hex_id(std::size_t bytes = 16);

}  // namespace velmora::lib
