// The body of the command `auth_http_request`: one exchange of `send_service_request`, and what the
// native side learns from it about the account.
//  - A 200 answer of a sign-in path or of "/v1/account/session" with `data.userId` makes that the
//    signed-in account.
//  - A sign-out ("/v1/auth/logout") signs the native side out, whatever the answer.
//  - A confirmed closure ("/v1/account/closure/confirm", 200, `data.closed` true) of the signed-in
//    account sets the closed-account record; its failures are never safe to try another way, since
//    the native side must see that answer itself.
//
// Threading: blocks its thread for the exchange; run it off the command thread.
#pragma once

#include <expected>

#include "auth_network/service_request.hpp"

namespace velmora::auth_network {

inline constexpr std::string_view kClosureConfirmPath = "/v1/account/closure/confirm";
inline constexpr std::string_view kLogoutPath = "/v1/auth/logout";

std::expected<AuthResponse, AuthFailure> auth_http_request(const ServiceRequest& request, const LogWriter& log,
                                                           const EngineOptions& options = default_engine_options());

}  // namespace velmora::auth_network
