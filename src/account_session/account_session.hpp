// The account session on the native side: which account is signed in. Commands that act for the
// signed-in account ask `signed_in_account_id` and pass its refusal on unchanged. The sign-in flow
// sets the account; signing out clears it.
//
// Thread-safe: one process-wide record behind one lock.
#pragma once

#include <expected>
#include <string>

namespace velmora::account_session {

inline constexpr char kNotSignedInText[] = "尚未登录";

// The signed-in account's id, or kNotSignedInText when nobody is signed in.
std::expected<std::string, std::string> signed_in_account_id();

void set_signed_in_account(std::string account_id);
void clear_signed_in_account();

}  // namespace velmora::account_session
