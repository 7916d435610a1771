/*
 * Builds the hook set that answers for an absent privacy lock, and hands out the privacy epoch
 * numbers.
 */
#include "privacy/privacy_hooks.hpp"

#include "privacy/privacy_messages.hpp"

namespace velmora::privacy {

PrivacyHooks no_privacy_lock() {
  PrivacyHooks hooks;
  hooks.note_unlocked = [](const std::string&) { return false; };
  hooks.edit_token_valid = [](const std::string&, const std::string&) { return false; };
  hooks.seal_private_text = [](const std::string&, const std::string&) -> std::expected<std::string, std::string> {
    return std::unexpected(std::string(messages::kCipherUnavailable));
  };
  hooks.apply_note_protection = [](const std::string&) -> std::expected<void, std::string> {
    return std::unexpected(std::string(messages::kCipherUnavailable));
  };
  return hooks;
}

// fetch_add returns the value before the addition, so the first call yields 1 and concurrent
// callers get different numbers. Relaxed order is enough for that, but it publishes no other
// memory between threads.
std::uint64_t next_privacy_epoch() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace velmora::privacy
