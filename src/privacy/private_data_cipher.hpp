// AES-256-GCM under the machine's private data key, with associated data that binds a sealed value
// to its place (a note id, an attachment id, a fixed label). A sealed value is
// nonce (12 bytes) | ciphertext (as long as the plaintext) | tag (16 bytes), so at least 28 bytes.
//
// Thread-safe: the key is loaded under the process-wide key lock; the cipher step runs outside any
// lock on the calling thread. Failures are the system's texts and never change stored data.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keychain.hpp"
#include "privacy/local_data_key.hpp"

namespace velmora::privacy {

inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kMinSealedSize = kNonceSize + kTagSize;

enum class CipherMode { Seal, Open };

// Seal: returns nonce | ciphertext | tag of `data`. Open: takes that form and returns the plaintext.
std::expected<std::vector<std::uint8_t>, std::string> private_data_cipher(platform::Keychain& keychain,
                                                                          std::span<const std::uint8_t> data,
                                                                          std::string_view associated_data,
                                                                          CipherMode mode);

// The cipher step alone, with a key already obtained. `seal_with_key` puts `prefix` in front of the
// sealed value in the same buffer (the sealed forms carry a marker; this spares a copy of a large
// image).
std::expected<std::vector<std::uint8_t>, std::string> seal_with_key(const LocalDataKey& key,
                                                                    std::span<const std::uint8_t> data,
                                                                    std::string_view associated_data,
                                                                    std::span<const std::uint8_t> prefix = {});
std::expected<std::vector<std::uint8_t>, std::string> open_with_key(const LocalDataKey& key,
                                                                    std::span<const std::uint8_t> sealed,
                                                                    std::string_view associated_data);

}  // namespace velmora::privacy
