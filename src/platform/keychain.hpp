// The user's keychain as the modules see it: generic-password items addressed by (service,
// account), each holding a secret of bytes. Two implementations: platform/secret_service (the
// desktop's Secret Service over D-Bus) and platform/fake (in memory, failures switched on by tests).
//
// "No item" is an answer of the keychain itself: load yields nullopt only when the keychain says
// the item does not exist. An unreachable, locked or failing keychain is always an error, never
// "absent" — a caller that creates a key when none exists would otherwise replace a key it merely
// could not read, and everything sealed with the old one would be lost.
//
// Secrets: loaded bytes belong to the caller, who clears them (clear_secret) when done. No
// implementation writes a secret to a log, to standard error or to a file of its own.
//
// Threading: every method may be called from any thread; calls block until the keychain answers.
#pragma once

#include <cstdint>
#include <string.h>  // explicit_bzero
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

// Same type as the window shell's Status (redeclaring an alias of the same type is allowed).
using Status = std::expected<void, std::string>;
using SecretBytes = std::vector<std::uint8_t>;

// Error texts. The keychain could not be reached or has no usable default collection; an item
// could not be read (including a locked keychain that stayed locked); written; removed.
inline constexpr std::string_view kKeychainUnavailableText = "无法访问系统安全凭据存储";
inline constexpr std::string_view kKeychainReadFailedText = "无法读取系统安全凭据存储";
inline constexpr std::string_view kKeychainWriteFailedText = "无法写入系统安全凭据存储";
inline constexpr std::string_view kKeychainClearFailedText = "无法清除系统安全凭据";

class Keychain {
 public:
  virtual ~Keychain() = default;

  // The item's secret; nullopt when the keychain says there is no such item.
  virtual std::expected<std::optional<SecretBytes>, std::string> load(std::string_view service,
                                                                      std::string_view account) = 0;
  // Creates the item or replaces its secret.
  virtual Status store(std::string_view service, std::string_view account,
                               std::span<const std::uint8_t> secret) = 0;
  // Removes the item; an item that does not exist is success.
  virtual Status remove(std::string_view service, std::string_view account) = 0;
};

// Overwrites the secret's bytes with zeros (a store the compiler may not drop) and empties it.
inline void clear_secret(SecretBytes& secret) noexcept {
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace velmora::platform
