/*
 * Keeps one closure record beside its mutex and hands both out as one access object. A caller
 * passes the record from that access to the acceptance check, so test and removal share one hold
 * of the lock. Reading the service's answer touches no shared state.
 */
#include "account_session/closed_account.hpp"

#include <nlohmann/json.hpp>

namespace velmora::account_session {
namespace {

std::mutex closed_account_mutex;
std::optional<ClosedAccountRecord> closed_account;  // guarded by closed_account_mutex

}  // namespace

std::expected<ClosedAccountAccess, std::string> lock_closed_account_state() {
  return ClosedAccountAccess(std::unique_lock(closed_account_mutex), closed_account);
}

std::expected<void, std::string> accept_closed_account_record(std::optional<ClosedAccountRecord>& record,
                                                              std::string_view account_id,
                                                              MonotonicClock::time_point now) {
  // The limit is inclusive: a record confirmed at 10 s still passes at 100 s and fails just after.
  if (!record || record->account_id != account_id || now - record->confirmed_at > kClosedAccountAcceptance) {
    return std::unexpected(std::string(kClosureNotConfirmedText));
  }
  // Clearing the record makes a confirmation good for one use; a second call finds none and fails.
  record.reset();
  return {};
}

std::optional<std::string> confirmed_closure_account(long status, std::string_view body) {
  if (status != 200) return std::nullopt;
  const auto answer = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!answer.is_object()) return std::nullopt;
  const auto data = answer.find("data");
  if (data == answer.end() || !data->is_object()) return std::nullopt;
  const auto closed = data->find("closed");
  const auto user = data->find("userId");
  // The comparison is between JSON values, so the text "true" or the number 1 does not count as
  // closed.
  if (closed == data->end() || *closed != true || user == data->end() || !user->is_string()) return std::nullopt;
  auto id = user->get<std::string>();
  if (id.empty()) return std::nullopt;
  return id;
}

}  // namespace velmora::account_session
