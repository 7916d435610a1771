// The two stored forms of sealed data.
// - PrivateEnvelope (text): "pemblor-private-v1:" followed by padded standard Base64 of a sealed
//   value; used for note content and history, older plain notes, the password verifier and the
//   local migration journal.
// - PrivateImageBlob (bytes): the 20-byte marker "PBL-PRIVATE-IMAGE-1" + NUL, then the sealed value
//   itself; used for note images in the database.
// Opening is lenient about state: a text without the prefix or bytes without the marker are plain
// content and come back unchanged, so callers may open content whose state they do not know.
//
// Thread-safe, like the cipher underneath.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keychain.hpp"

namespace velmora::privacy {

inline constexpr std::string_view kPrivateEnvelopePrefix = "pemblor-private-v1:";
// 19 characters and the NUL that ends them.
inline constexpr std::string_view kPrivateImageMarker{"PBL-PRIVATE-IMAGE-1\0", 20};

// Associated data of the values that are not bound to a record id.
inline constexpr std::string_view kPasswordVerifierAad = "privacy-password-verifier";
inline constexpr std::string_view kMigrationJournalAad = "migration-local-journal";

std::expected<std::string, std::string> seal_private_text(platform::Keychain& keychain, std::string_view text,
                                                          std::string_view associated_data);
std::expected<std::string, std::string> open_private_text(platform::Keychain& keychain, std::string_view text,
                                                          std::string_view associated_data);

bool is_private_image(std::span<const std::uint8_t> bytes);
// Bytes that already carry the marker are returned unchanged: an image is never sealed twice.
std::expected<std::vector<std::uint8_t>, std::string> seal_private_image(platform::Keychain& keychain,
                                                                         std::span<const std::uint8_t> image,
                                                                         std::string_view attachment_id);
std::expected<std::vector<std::uint8_t>, std::string> open_private_image(platform::Keychain& keychain,
                                                                         std::span<const std::uint8_t> bytes,
                                                                         std::string_view attachment_id);

}  // namespace velmora::privacy
