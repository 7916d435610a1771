/*
 * Wraps the private data cipher in its two stored forms and unwraps them again. Text is sealed,
 * Base64-encoded and prefixed; opening reverses those steps and checks the plaintext for UTF-8
 * before returning it. Images stay binary, with a marker in front of the sealed bytes. In both
 * forms the associated data given when sealing must be given again when opening, or the tag check
 * fails.
 */
#include "privacy/private_envelope.hpp"

#include <openssl/crypto.h>

#include <algorithm>

#include "lib/base64.hpp"
#include "privacy/private_data_cipher.hpp"
#include "privacy/privacy_messages.hpp"

namespace velmora::privacy {
namespace {

// The span borrows the text's memory and must not outlive it.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::span<const std::uint8_t> marker_bytes() { return as_bytes(kPrivateImageMarker); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequences.
bool is_valid_utf8(std::span<const std::uint8_t> s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const std::uint8_t c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // Lead bytes C0 and C1 could only start overlong forms, and F5 upwards would exceed U+10FFFF.
    // The narrowed second byte handles the rest: E0 80 80 is overlong, ED A0 80 is the surrogate
    // U+D800, and F4 90 80 80 would be U+110000.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // Must come before the reads below: a lone E4 as the last byte leaves 1 byte where 3 are
    // needed.
    if (n - i < len) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

std::expected<std::string, std::string> seal_private_text(platform::Keychain& keychain, std::string_view text,
                                                          std::string_view associated_data) {
  auto sealed = private_data_cipher(keychain, as_bytes(text), associated_data, CipherMode::Seal);
  if (!sealed) return std::unexpected(std::move(sealed.error()));
  std::string out(kPrivateEnvelopePrefix);
  // Even an empty text seals to 28 bytes, which gives 40 Base64 characters after the 19-character
  // prefix, 59 in all.
  out += lib::base64_encode(*sealed);
  return out;
}

std::expected<std::string, std::string> open_private_text(platform::Keychain& keychain, std::string_view text,
                                                          std::string_view associated_data) {
  // Plain text returns here, before the keychain is touched.
  if (!text.starts_with(kPrivateEnvelopePrefix)) return std::string(text);
  auto sealed = lib::base64_decode(text.substr(kPrivateEnvelopePrefix.size()));
  if (!sealed) return std::unexpected(std::string(messages::kEnvelopeMalformed));
  auto plain = private_data_cipher(keychain, *sealed, associated_data, CipherMode::Open);
  if (!plain) return std::unexpected(std::move(plain.error()));
  if (!is_valid_utf8(*plain)) {
    OPENSSL_cleanse(plain->data(), plain->size());
    return std::unexpected(std::string(messages::kPlaintextNotUtf8));
  }
  return std::string(plain->begin(), plain->end());
}

bool is_private_image(std::span<const std::uint8_t> bytes) {
  const auto marker = marker_bytes();
  // The length test comes first because std::equal reads as many bytes as the marker has.
  return bytes.size() >= marker.size() && std::equal(marker.begin(), marker.end(), bytes.begin());
}

std::expected<std::vector<std::uint8_t>, std::string> seal_private_image(platform::Keychain& keychain,
                                                                         std::span<const std::uint8_t> image,
                                                                         std::string_view attachment_id) {
  if (is_private_image(image)) return std::vector<std::uint8_t>(image.begin(), image.end());
  // Obtains the key itself because private_data_cipher has no prefix parameter. A 1000-byte image
  // becomes 20 + 12 + 1000 + 16 = 1048 bytes.
  auto key = obtain_local_data_key(keychain, KeyUse::Seal);
  if (!key) return std::unexpected(std::move(key.error()));
  return seal_with_key(*key, image, attachment_id, marker_bytes());
}

std::expected<std::vector<std::uint8_t>, std::string> open_private_image(platform::Keychain& keychain,
                                                                         std::span<const std::uint8_t> bytes,
                                                                         std::string_view attachment_id) {
  if (!is_private_image(bytes)) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  // The cipher expects the nonce first, so the marker is cut off. If fewer than 28 bytes remain,
  // it reports an invalid format.
  return private_data_cipher(keychain, bytes.subspan(marker_bytes().size()), attachment_id, CipherMode::Open);
}

}  // namespace velmora::privacy
