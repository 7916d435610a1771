// Z85, the ZeroMQ base-85 encoding: groups of 4 bytes read big-endian, 5 characters each.
// Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lib {

// Input length must be a multiple of 4; nullopt otherwise.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);
// Input length must be a multiple of 5 with only Z85 characters; nullopt otherwise.
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace velmora::lib
