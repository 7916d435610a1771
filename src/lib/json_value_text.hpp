// How the JSON readers describe a value they did not expect, in the wording pages compare byte for
// byte: "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"abc\"",
// "sequence", "map". Shared by the command arguments and the snapshot's record readers.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::lib {

std::string describe_unexpected(const nlohmann::json& value);
// "invalid type: <found>, expected <wanted>"
std::string invalid_type(const nlohmann::json& found, std::string_view wanted);
// "invalid value: <found>, expected <wanted>"
std::string invalid_value(const nlohmann::json& found, std::string_view wanted);

}  // namespace velmora::lib
