// What the platform's operations answer: success, or the text of the failure; and the JSON values
// pages exchange with it.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace velmora::platform {

using Json = nlohmann::json;
using Status = std::expected<void, std::string>;

}  // namespace velmora::platform
