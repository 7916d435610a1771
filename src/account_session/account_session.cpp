/*
 * Holds the signed-in id as an optional, whose empty state means nobody is signed in; reading,
 * setting and clearing all lock the same mutex.
 */
#include "account_session/account_session.hpp"

#include <mutex>
#include <optional>
#include <utility>

namespace velmora::account_session {
namespace {

std::mutex session_mutex;
std::optional<std::string> signed_in;  // guarded by session_mutex

}  // namespace

std::expected<std::string, std::string> signed_in_account_id() {
  std::lock_guard lock(session_mutex);
  if (!signed_in) return std::unexpected(std::string(kNotSignedInText));
  // Copied while the lock is held, so later changes don't reach the caller.
  return *signed_in;
}

void set_signed_in_account(std::string account_id) {
  std::lock_guard lock(session_mutex);
  signed_in = std::move(account_id);
}

void clear_signed_in_account() {
  std::lock_guard lock(session_mutex);
  signed_in.reset();
}

}  // namespace velmora::account_session
