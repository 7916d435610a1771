// What the web UI's stored account session says about the signed-in account. The web UI keeps its
// session (the service's login answer, a JSON object) in the keychain item "account-session"; its
// text member `userId` names the account. The native side reads the account from there whenever
// the session passes through the secure-storage commands.
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::account_session {

// The `userId` of a session text: a non-empty JSON string member of a JSON object. Anything else
// (not JSON, not an object, no member, an empty text, another kind of value) gives nothing.
std::optional<std::string> account_id_of_session(std::string_view session_text);

// After a successful store or a load that found a session: the session's account becomes the
// signed-in account; a session without a usable `userId` leaves the signed-in account unchanged.
void adopt_session_account(std::string_view session_text);

}  // namespace velmora::account_session
