// Checks the secure-storage commands apply to their arguments before touching the keychain.
// Lengths are counted in UTF-8 bytes. Pure functions; safe from any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velmora::credential_client {

// "phone-" + the trimmed number: 11 ASCII digits beginning with "1"; else the phone text.
std::expected<std::string, std::string> login_password_account(std::string_view phone);

// Each yields the command's own text when the value is out of its range.
std::expected<void, std::string> check_refresh_token(std::string_view token);      // 32 to 256 bytes
std::expected<void, std::string> check_account_session(std::string_view session);  // 1 to 8,192 bytes
std::expected<void, std::string> check_login_password(std::string_view password);  // 8 to 64 bytes

}  // namespace velmora::credential_client
