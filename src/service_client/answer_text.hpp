// What a service answer tells besides its body, and the body as text.
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "service_client/http_client.hpp"

namespace velmora::service_client {

// The server's request id from `x-request-id`: text of 1 to 64 bytes made only of ASCII letters,
// digits, "_" and "-"; anything else (or no header) is none.
std::optional<std::string> server_request_id(const Headers& headers);

// Whether the answer's content-type contains "application/json".
bool is_json_answer(const Headers& headers);

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace velmora::service_client
