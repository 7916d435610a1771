// The profile id that names an account's data space: 64 lower-case hexadecimal digits of SHA-256
// over "pemblor-profile-v1", one NUL byte and the account key. Pure; thread-safe; cannot fail.
#pragma once

#include <string>
#include <string_view>

namespace velmora::storage {

std::string profile_id(std::string_view account_key);

}  // namespace velmora::storage
