// The request frame the main program sends on standard input, and the rules that accept it.
// One frame per run: an 18-byte header, the account name, then (store only) the secret.
// Pure functions; safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pemblor::credentials {

enum class CredentialOp : std::uint8_t { load = 0, store = 1, remove = 2 };
enum class CredentialKind : std::uint8_t { token_or_session = 0, login_password = 1 };

inline constexpr std::size_t frame_header_size = 18;
inline constexpr std::uint32_t max_account_length = 256;
inline constexpr std::uint32_t max_secret_length = 0x100000;  // 1 MiB, for store and load alike

// The header fields after their rules were checked.
struct CredentialRequestFrame {
  CredentialOp op;
  CredentialKind kind;
  std::uint32_t account_length;  // 1 to 256
  std::uint32_t data_length;     // 0 to 1 MiB, and 0 unless op is store
};

// Magic "PBLCRED1", op, kind, two little-endian lengths. Nothing when any rule fails.
std::optional<CredentialRequestFrame> decode_frame_header(std::span<const unsigned char, frame_header_size> header);

// Account names: kind 0 only "refresh-token" or "account-session"; kind 1 "phone-" and at least one
// more byte. Always non-empty, free of NUL bytes and valid UTF-8 (the keyring stores names as text).
bool account_name_allowed(CredentialKind kind, std::string_view account);

}  // namespace pemblor::credentials
