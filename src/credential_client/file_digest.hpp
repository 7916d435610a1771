// The SHA-256 of a file as 64 lowercase hexadecimal digits. Safe from any thread.
#pragma once

#include <optional>
#include <string>

namespace velmora::credential_client {

// Nothing when the file cannot be opened or read to its end.
std::optional<std::string> file_sha256_hex(const std::string& path);

}  // namespace velmora::credential_client
