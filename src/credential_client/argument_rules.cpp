#include "credential_client/argument_rules.hpp"

#include <algorithm>

#include "credential_client/credential_texts.hpp"

namespace velmora::credential_client {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::expected<void, std::string> within(std::string_view value, std::size_t low, std::size_t high,
                                        std::string_view text) {
  if (value.size() < low || value.size() > high) return std::unexpected(std::string(text));
  return {};
}

}  // namespace

std::expected<std::string, std::string> login_password_account(std::string_view phone) {
  while (!phone.empty() && is_space(phone.front())) phone.remove_prefix(1);
  while (!phone.empty() && is_space(phone.back())) phone.remove_suffix(1);
  const bool valid = phone.size() == 11 && phone.front() == '1' &&
                     std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!valid) return std::unexpected(std::string(kPhoneInvalidText));
  return "phone-" + std::string(phone);
}

std::expected<void, std::string> check_refresh_token(std::string_view token) {
  return within(token, 32, 256, kRefreshTokenInvalidText);
}

std::expected<void, std::string> check_account_session(std::string_view session) {
  return within(session, 1, 8192, kSessionInvalidText);
}

std::expected<void, std::string> check_login_password(std::string_view password) {
  return within(password, 8, 64, kPasswordInvalidText);
}

}  // namespace velmora::credential_client
