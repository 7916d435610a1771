/*
 * Turns the raw header into typed fields, refusing it at the first broken rule, so callers get
 * lengths already within bounds. The account name follows the header and is judged separately by
 * account_name_allowed, which needs the decoded kind.
 */
#include "credentials/request_frame.hpp"

#include <cstring>

#include "credentials/utf8.hpp"

namespace pemblor::credentials {
namespace {

constexpr std::array<unsigned char, 8> frame_magic{'P', 'B', 'L', 'C', 'R', 'E', 'D', '1'};

// Builds the number from single bytes, so host byte order and alignment don't matter: 0D 00 00 00
// gives 13, the length of "refresh-token". The caller keeps at + 3 below 18.
std::uint32_t read_u32_le(std::span<const unsigned char, frame_header_size> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

std::optional<CredentialRequestFrame> decode_frame_header(std::span<const unsigned char, frame_header_size> header) {
  if (std::memcmp(header.data(), frame_magic.data(), frame_magic.size()) != 0) return std::nullopt;
  // Checked before the casts below, so the enums hold only named values.
  if (header[8] > 2 || header[9] > 1) return std::nullopt;
  CredentialRequestFrame frame{static_cast<CredentialOp>(header[8]), static_cast<CredentialKind>(header[9]),
                               read_u32_le(header, 10), read_u32_le(header, 14)};
  if (frame.account_length < 1 || frame.account_length > max_account_length) return std::nullopt;
  if (frame.data_length > max_secret_length) return std::nullopt;
  if (frame.data_length != 0 && frame.op != CredentialOp::store) return std::nullopt;
  return frame;
}

bool account_name_allowed(CredentialKind kind, std::string_view account) {
  if (account.empty() || account.find('\0') != std::string_view::npos || !is_valid_utf8(account)) return false;
  switch (kind) {
    case CredentialKind::token_or_session:
      return account == "refresh-token" || account == "account-session";
    case CredentialKind::login_password:
      return account.size() >= 7 && account.starts_with("phone-");
  }
  return false;
}

}  // namespace pemblor::credentials
