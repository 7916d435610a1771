#include "privacy/local_data_key.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <mutex>
#include <utility>
#include <vector>

#include "lib/base64.hpp"
#include "platform/keychain_lock.hpp"
#include "privacy/privacy_messages.hpp"

namespace velmora::privacy {
namespace {

// One lock for the whole program, whatever keychain object is passed in: the item it guards is
// one per user. `broken` marks a holder that failed half-way (an exception between load and
// store); from then on the key is refused rather than guessed at.
struct KeyLock {
  std::mutex mutex;
  bool broken = false;
};

KeyLock& key_lock() {
  static KeyLock lock;
  return lock;
}

template <typename Bytes>
void wipe(Bytes& bytes) noexcept {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

std::expected<LocalDataKey, std::string> decode_stored_key(std::vector<std::uint8_t>& secret) {
  const std::string_view text(reinterpret_cast<const char*>(secret.data()), secret.size());
  auto decoded = lib::base64_decode(text);
  if (!decoded || decoded->size() != LocalDataKey::kSize) {
    if (decoded) wipe(*decoded);
    return std::unexpected(std::string(messages::kKeyDamaged));
  }
  LocalDataKey key;
  std::copy(decoded->begin(), decoded->end(), key.mutable_bytes().begin());
  wipe(*decoded);
  return key;
}

// The item's load and store each hold the program's credential lock, as every keychain operation
// does; the key lock is taken first and stays held around both (fixed order: key, then credential).
std::expected<std::optional<platform::SecretBytes>, std::string> load_item(platform::Keychain& keychain) {
  platform::CredentialLockHold hold;
  if (!hold.usable()) return std::unexpected(std::string(platform::kCredentialLockUnusableText));
  return keychain.load(kLocalDataKeyService, kLocalDataKeyAccount);
}

platform::Status store_item(platform::Keychain& keychain, std::span<const std::uint8_t> secret) {
  platform::CredentialLockHold hold;
  if (!hold.usable()) return std::unexpected(std::string(platform::kCredentialLockUnusableText));
  return keychain.store(kLocalDataKeyService, kLocalDataKeyAccount, secret);
}

std::expected<LocalDataKey, std::string> create_key(platform::Keychain& keychain) {
  LocalDataKey key;
  if (RAND_bytes(key.mutable_bytes().data(), static_cast<int>(LocalDataKey::kSize)) != 1) {
    return std::unexpected(std::string(messages::kRandomUnavailable));
  }
  std::string text = lib::base64_encode(key.bytes());
  std::vector<std::uint8_t> secret(text.begin(), text.end());
  wipe(text);
  auto stored = store_item(keychain, secret);
  wipe(secret);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return key;
}

std::expected<LocalDataKey, std::string> load_or_create(platform::Keychain& keychain, KeyUse use) {
  auto loaded = load_item(keychain);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  if (!loaded->has_value()) {
    if (use == KeyUse::Open) return std::unexpected(std::string(messages::kKeyMissing));
    return create_key(keychain);
  }
  auto key = decode_stored_key(**loaded);
  wipe(**loaded);
  return key;
}

}  // namespace

LocalDataKey::LocalDataKey() = default;

LocalDataKey::~LocalDataKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

LocalDataKey::LocalDataKey(LocalDataKey&& other) noexcept : bytes_(other.bytes_) {
  OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
}

LocalDataKey& LocalDataKey::operator=(LocalDataKey&& other) noexcept {
  if (this != &other) {
    bytes_ = other.bytes_;
    OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
  }
  return *this;
}

std::expected<LocalDataKey, std::string> obtain_local_data_key(platform::Keychain& keychain, KeyUse use) {
  KeyLock& lock = key_lock();
  std::lock_guard guard(lock.mutex);
  if (lock.broken) return std::unexpected(std::string(messages::kKeyUnavailable));
  try {
    return load_or_create(keychain, use);
  } catch (...) {
    lock.broken = true;
    return std::unexpected(std::string(messages::kKeyUnavailable));
  }
}

}  // namespace velmora::privacy
