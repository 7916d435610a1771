// The machine's private data key: 32 random bytes kept in one keychain item as 44 characters of
// padded standard Base64. It is read from the keychain on every use (no copy outlives the
// operation), created only by a seal that finds no item, and never created by an open.
//
// Thread-safe: one process-wide lock serialises loading and creating the key, so concurrent first
// seals create one key. Each keychain access inside it also holds the program's credential lock
// (platform/keychain_lock.hpp), shared with the credential client; the key lock is always taken
// first. The returned LocalDataKey belongs to the caller's thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/keychain.hpp"

namespace velmora::privacy {

inline constexpr std::string_view kLocalDataKeyService = "com.pemblor.desktop.privacy";
inline constexpr std::string_view kLocalDataKeyAccount = "mrqwv-kloj-bkm-e4";

// The key bytes; wiped from memory when dropped. Move-only.
class LocalDataKey {
 public:
  static constexpr std::size_t kSize = 32;

  LocalDataKey();
  ~LocalDataKey();
  LocalDataKey(LocalDataKey&& other) noexcept;
  LocalDataKey& operator=(LocalDataKey&& other) noexcept;
  LocalDataKey(const LocalDataKey&) = delete;
  LocalDataKey& operator=(const LocalDataKey&) = delete;

  std::span<const std::uint8_t, kSize> bytes() const { return bytes_; }
  std::span<std::uint8_t, kSize> mutable_bytes() { return bytes_; }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

enum class KeyUse { Seal, Open };

// Loads the key from the keychain. With no item, an open fails with the missing-key text, while a
// seal draws a new key and stores it first (a store failure is returned and no key is used). A load
// or store error of the keychain is returned as it is; an item that is not Base64 of exactly 32
// bytes is damaged and never replaced.
std::expected<LocalDataKey, std::string> obtain_local_data_key(platform::Keychain& keychain, KeyUse use);

}  // namespace velmora::privacy
