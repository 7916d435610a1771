// The record of an account closure the service confirmed: which account, and when (monotonic
// clock). One process-wide record behind its own lock. The request engine writes it when the
// service confirms a closure for the signed-in account; removing that account's local data consumes
// it, accepting it only for the signed-in account and only within 90 seconds.
//
// Thread-safe: every touch happens through the access `lock_closed_account_state` hands out.
#pragma once

#include <chrono>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::account_session {

using MonotonicClock = std::chrono::steady_clock;

struct ClosedAccountRecord {
  std::string account_id;
  MonotonicClock::time_point confirmed_at;
};

inline constexpr std::chrono::seconds kClosedAccountAcceptance{90};
inline constexpr char kClosureNotConfirmedText[] = "账号服务尚未确认注销";

// The record under its lock, for as long as this access lives.
class ClosedAccountAccess {
 public:
  ClosedAccountAccess(std::unique_lock<std::mutex> lock, std::optional<ClosedAccountRecord>& record)
      : lock_(std::move(lock)), record_(record) {}
  std::optional<ClosedAccountRecord>& record() { return record_; }

 private:
  std::unique_lock<std::mutex> lock_;
  std::optional<ClosedAccountRecord>& record_;
};

// A standard mutex is never poisoned, so the access is always granted; the result keeps the error
// path that callers pass on.
std::expected<ClosedAccountAccess, std::string> lock_closed_account_state();

// Consumes the record when it names `account_id` and was confirmed at most 90 s before `now` (90.0 s
// still passes); otherwise fails kClosureNotConfirmedText and keeps the record.
std::expected<void, std::string> accept_closed_account_record(std::optional<ClosedAccountRecord>& record,
                                                              std::string_view account_id,
                                                              MonotonicClock::time_point now);

// The service's confirmation of a closure: status 200 and a JSON body whose object `data` has
// `closed` true and a non-empty text `userId`; the result is that id.
std::optional<std::string> confirmed_closure_account(long status, std::string_view body);

}  // namespace velmora::account_session
