#include "credential_client/credential_client.hpp"

#include <vector>

#include "credential_client/credential_texts.hpp"
#include "credential_client/file_digest.hpp"
#include "credential_client/helper_process.hpp"
#include "platform/keychain_lock.hpp"

namespace velmora::credential_client {
namespace {

constexpr std::size_t kMaxAccount = 256;
constexpr std::size_t kMaxData = 0x100000;

std::string sign_in_again() { return std::string(kSignInAgainText); }

// A helper service's failures all read "sign in again"; others keep their own text.
std::string failure_for(std::string_view service, std::string text) {
  return is_helper_service(service) ? sign_in_again() : std::move(text);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> request_frame(HelperOp op, std::uint8_t kind, std::string_view account,
                                        std::string_view data) {
  std::vector<std::uint8_t> frame;
  frame.reserve(18 + account.size() + data.size());
  for (char c : std::string_view("PBLCRED1")) frame.push_back(static_cast<std::uint8_t>(c));
  frame.push_back(static_cast<std::uint8_t>(op));
  frame.push_back(kind);
  put_u32(frame, static_cast<std::uint32_t>(account.size()));
  put_u32(frame, static_cast<std::uint32_t>(data.size()));
  frame.insert(frame.end(), account.begin(), account.end());
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

void clear_text(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool is_helper_service(std::string_view service) {
  return service == kAccountService || service == kLoginPasswordService;
}

CredentialClient::CredentialClient(ClientConfig config) : config_(std::move(config)) {}

std::optional<CredentialClient::HelperAnswer> CredentialClient::run_credential_helper(std::string_view service,
                                                                                      std::string_view account,
                                                                                      HelperOp op,
                                                                                      std::string_view data) {
  if (!is_helper_service(service) || !config_.helper) return std::nullopt;
  const HelperRoad& road = *config_.helper;
  platform::CredentialLockHold hold;
  if (!hold.usable()) return HelperAnswer(std::unexpected(sign_in_again()));

  // The helper file is hashed on every run: a helper replaced after start is refused too.
  const auto digest = file_sha256_hex(road.helper_path);
  if (!digest || road.pinned_digest.empty() || *digest != road.pinned_digest) {
    return HelperAnswer(std::unexpected(sign_in_again()));
  }
  if (account.size() > kMaxAccount || data.size() > kMaxData) return HelperAnswer(std::unexpected(sign_in_again()));

  const std::uint8_t kind = service.ends_with(".login-password") ? 1 : 0;
  auto frame = request_frame(op, kind, account, data);
  HelperOutcome outcome = run_helper_process(road.helper_path, frame, road.limit);
  platform::clear_secret(frame);

  HelperAnswer answer = std::unexpected(sign_in_again());
  auto& out = outcome.output;
  if (outcome.end == HelperOutcome::End::exited && outcome.exit_code == 0 && !out.empty()) {
    if (out.size() == 1 && out[0] == 0x00) {
      answer = std::optional<std::string>();
    } else if (out[0] == 0x01 && op == HelperOp::load) {
      std::string secret(out.begin() + 1, out.end());
      if (valid_utf8(secret)) {
        answer = std::optional<std::string>(std::move(secret));
      } else {
        clear_text(secret);
      }
    }
  }
  platform::clear_secret(out);
  return answer;
}

std::expected<std::string, std::string> CredentialClient::direct_service(std::string_view service) const {
  if (!is_helper_service(service)) return std::string(service);
  if (config_.build_scope.empty()) return std::unexpected(sign_in_again());
  return std::string(service) + ".build-v1." + config_.build_scope;
}

std::expected<std::string, std::string> CredentialClient::keychain_entry(std::string_view service) const {
  auto name = direct_service(service);
  if (!name) return name;
  if (!config_.keychain) return std::unexpected(failure_for(service, std::string(platform::kKeychainUnavailableText)));
  return name;
}

std::expected<std::optional<std::string>, std::string> CredentialClient::load(std::string_view service,
                                                                              std::string_view account) {
  if (auto helped = run_credential_helper(service, account, HelperOp::load, {})) return std::move(*helped);
  platform::CredentialLockHold hold;
  if (!hold.usable()) return std::unexpected(std::string(kStoreUnavailableText));
  const auto name = keychain_entry(service);
  if (!name) return std::unexpected(name.error());
  auto loaded = config_.keychain->load(*name, account);
  if (!loaded) return std::unexpected(failure_for(service, loaded.error()));
  if (!*loaded) return std::optional<std::string>();
  std::string text((*loaded)->begin(), (*loaded)->end());
  platform::clear_secret(**loaded);
  if (!valid_utf8(text)) {
    clear_text(text);
    return std::unexpected(failure_for(service, std::string(platform::kKeychainReadFailedText)));
  }
  return std::optional<std::string>(std::move(text));
}

std::expected<void, std::string> CredentialClient::store(std::string_view service, std::string_view account,
                                                         std::string_view secret) {
  if (auto helped = run_credential_helper(service, account, HelperOp::store, secret)) {
    if (!*helped) return std::unexpected(helped->error());
    return {};
  }
  platform::CredentialLockHold hold;
  if (!hold.usable()) return std::unexpected(std::string(kStoreUnavailableText));
  const auto name = keychain_entry(service);
  if (!name) return std::unexpected(name.error());
  auto stored = config_.keychain->store(*name, account, bytes_of(secret));
  if (!stored) return std::unexpected(failure_for(service, stored.error()));
  return {};
}

std::expected<void, std::string> CredentialClient::remove(std::string_view service, std::string_view account) {
  if (auto helped = run_credential_helper(service, account, HelperOp::remove, {})) {
    if (!*helped) return std::unexpected(helped->error());
    return {};
  }
  platform::CredentialLockHold hold;
  if (!hold.usable()) return std::unexpected(std::string(kStoreUnavailableText));
  const auto name = keychain_entry(service);
  if (!name) return std::unexpected(name.error());
  auto removed = config_.keychain->remove(*name, account);
  if (!removed) return std::unexpected(failure_for(service, removed.error()));
  return {};
}

}  // namespace velmora::credential_client
