// How the JSON readers describe a value they did not expect, in the wording pages compare byte for
// byte: "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"abc\"",
// "sequence", "map". Shared by the command arguments and the snapshot's record readers.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::lib {

std::string describe_unexpected(const nlohmann::json& value);
// A value as errors quote it: whole up to kQuotedValueBytes bytes, else that many bytes at most,
// never splitting a UTF-8 character, followed by "…". Strings in describe_unexpected are cut the
// same way, so a long value sent in the wrong place (a token, a whole document) is never echoed
// whole into a page or a log.
inline constexpr std::size_t kQuotedValueBytes = 32;
std::string quoted_value(std::string_view value);
// "invalid type: <found>, expected <wanted>"
std::string invalid_type(const nlohmann::json& found, std::string_view wanted);
// "invalid value: <found>, expected <wanted>"
std::string invalid_value(const nlohmann::json& found, std::string_view wanted);

}  // namespace velmora::lib
