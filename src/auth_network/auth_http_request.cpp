/*
 * Runs one exchange through send_service_request and then updates the account state from its
 * outcome, checking for a sign-out first, a closure confirmation next and a newly signed-in
 * account last.
 */
#include "auth_network/auth_http_request.hpp"

#include "account_session/account_session.hpp"
#include "account_session/answer_account.hpp"
#include "account_session/closed_account.hpp"

namespace velmora::auth_network {
namespace {

namespace as = account_session;

void record_confirmed_closure(const AuthResponse& response) {
  const auto closed = as::confirmed_closure_account(response.status, response.body);
  const auto signed_in = as::signed_in_account_id();
  // Comparing the ids keeps the record untouched when the closed account is not the one signed in,
  // or when nobody is.
  if (!closed || !signed_in || *closed != *signed_in) return;
  if (auto access = as::lock_closed_account_state()) {
    access->record() = as::ClosedAccountRecord{*closed, as::MonotonicClock::now()};
  }
}

}  // namespace

std::expected<AuthResponse, AuthFailure> auth_http_request(const ServiceRequest& request, const LogWriter& log,
                                                           const EngineOptions& options) {
  auto result = send_service_request(request, log, options);
  // An invalid_request is refused by the engine before sending, so that sign-out keeps the
  // account, while one that timed out still clears it.
  const bool refused = !result && result.error().code == NetworkErrorCode::invalid_request;
  if (request.path == kLogoutPath && !refused) as::clear_signed_in_account();
  if (request.path == kClosureConfirmPath) {
    if (!result) {
      // Overrides the engine, which may mark a connect failure as safe.
      result.error().safe_to_fallback = false;
      return result;
    }
    record_confirmed_closure(*result);
    return result;
  }
  if (result) {
    if (auto account = as::account_of_answer(request.path, result->status, result->body)) {
      as::set_signed_in_account(std::move(*account));
    }
  }
  return result;
}

}  // namespace velmora::auth_network
