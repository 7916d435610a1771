// Base64 with the standard alphabet and '=' padding, strict in both directions: a text decodes only
// if it is exactly what the encoder would produce for some bytes, so a damaged sealed value or key
// is detected instead of being read as something else. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lib {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Refuses (nullopt): a length that is not a multiple of 4, characters outside the alphabet
// (whitespace included), '=' anywhere but as the last one or two characters, and a last group
// whose unused low bits are not zero. The empty text decodes to no bytes.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace velmora::lib
