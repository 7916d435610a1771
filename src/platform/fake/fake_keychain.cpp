/*
 * Stores secrets in a map keyed by service and account, with a second map of failure texts keyed
 * by operation name. Loading, storing and removing consult the failure map first and return its
 * text before reaching the items. Secrets pass through clear_secret before they are overwritten,
 * erased or dropped with the object.
 */
#include "platform/fake/fake_keychain.hpp"

namespace velmora::platform::fake {

FakeKeychain::~FakeKeychain() {
  for (auto& [key, secret] : items_) clear_secret(secret);
}

// Expects the caller to hold mutex_; locking again here would deadlock.
std::optional<std::string> FakeKeychain::failure(std::string_view operation) const {
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

std::expected<std::optional<SecretBytes>, std::string> FakeKeychain::load(std::string_view service,
                                                                         std::string_view account) {
  std::lock_guard lock(mutex_);
  if (auto text = failure("load")) return std::unexpected(*text);
  auto it = items_.find(Key(service, account));
  // A missing item is a success holding an empty optional, so callers can tell it from a keychain
  // that failed.
  if (it == items_.end()) return std::optional<SecretBytes>{};
  return std::optional<SecretBytes>(it->second);
}

Status FakeKeychain::store(std::string_view service, std::string_view account,
                           std::span<const std::uint8_t> secret) {
  std::lock_guard lock(mutex_);
  if (auto text = failure("store")) return std::unexpected(*text);
  SecretBytes& slot = items_[Key(service, account)];
  // A new key gives an empty slot here. For an existing one the old secret is cleared first,
  // because assign by itself does not promise to wipe the bytes it replaces.
  clear_secret(slot);
  slot.assign(secret.begin(), secret.end());
  return {};
}

Status FakeKeychain::remove(std::string_view service, std::string_view account) {
  std::lock_guard lock(mutex_);
  if (auto text = failure("remove")) return std::unexpected(*text);
  auto it = items_.find(Key(service, account));
  // Removing an item that does not exist succeeds, so removal can be repeated.
  if (it == items_.end()) return {};
  clear_secret(it->second);
  items_.erase(it);
  return {};
}

void FakeKeychain::fail(std::string operation, std::string text) {
  std::lock_guard lock(mutex_);
  failures_.insert_or_assign(std::move(operation), std::move(text));
}

void FakeKeychain::clear_failure(std::string_view operation) {
  std::lock_guard lock(mutex_);
  if (auto it = failures_.find(operation); it != failures_.end()) failures_.erase(it);
}

std::optional<SecretBytes> FakeKeychain::peek(std::string_view service, std::string_view account) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(Key(service, account));
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

std::size_t FakeKeychain::item_count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace velmora::platform::fake
