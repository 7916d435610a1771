// Random version 4 UUIDs in their 36-character lower-case hyphenated form (8-4-4-4-12 hexadecimal
// digits): record ids and unique temporary names. The one generator of the program.
//
// Thread-safe: the bytes come from the operating system's random source.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>

namespace velmora::lib {

// Fails only when the random source fails (with its text).
std::expected<std::string, std::string> new_uuid_v4();

// `bytes` with the version (4) and variant (RFC 4122) bits set, as text: for callers that draw
// the bytes from a source of their own.
std::string uuid_v4_text(std::array<std::uint8_t, 16> bytes);

}  // namespace velmora::lib
