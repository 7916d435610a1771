// The signed-in account as the service's answers name it. A 200 answer of a sign-in path
// ("/v1/auth/sms/verify", "/v1/auth/password/login", "/v1/auth/password/set") or of
// "/v1/account/session" names the account in `data.userId`; the native side takes it from there, as
// it takes it from a stored session, and never from a page's word alone.
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::account_session {

// Whether a 200 answer of this path names the signed-in account.
bool names_signed_in_account(std::string_view path);

// The non-empty text `data.userId` of a 200 answer of such a path; nothing otherwise.
std::optional<std::string> account_of_answer(std::string_view path, long status, std::string_view body);

}  // namespace velmora::account_session
