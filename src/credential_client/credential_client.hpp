// The program's one way into the keychain for secrets: load, store and delete a secret text for a
// (service, account) pair.
//
// Two roads. The account's two services ("com.pemblor.desktop" and its ".login-password") go
// through the PemblorCredentials helper when this is the maker's signed build (see
// signed_build.hpp): one helper process per operation, a request frame on its standard input, a
// status byte (and the secret) on its standard output. Any other build takes the direct road: its
// own keychain, with the account services scoped to the running build (service + ".build-v1." +
// build scope id), so a rebuilt program never reads the items of another build. Every other service
// (the privacy data key) is always reached directly under its plain name.
//
// Every failure on an account item is the one sign-in-again text; a replaced helper never falls
// back to the direct road.
//
// Threading: any thread may call; the program's credential lock (platform/keychain_lock.hpp)
// serialises every operation of every client, helper run or direct access, for its whole length,
// together with the private data key's keychain accesses. A holder that failed by an exception
// leaves the lock unusable: helper runs then ask to sign in again, direct accesses answer
// "安全凭据存储暂不可用". A helper run is bounded by `HelperRoad::limit`.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keychain.hpp"

namespace velmora::credential_client {

enum class HelperOp : std::uint8_t { load = 0, store = 1, remove = 2 };

struct HelperRoad {
  std::string helper_path;    // the PemblorCredentials beside the running program
  std::string pinned_digest;  // its SHA-256, 64 lowercase hex digits, fixed when the program was built
  std::chrono::milliseconds limit{15000};
};

struct ClientConfig {
  std::shared_ptr<platform::Keychain> keychain;  // the direct road
  std::optional<HelperRoad> helper;              // set only for the maker's signed build
  std::string build_scope;                       // lowercase hex; empty when it could not be had
};

bool is_helper_service(std::string_view service);

class CredentialClient {
 public:
  explicit CredentialClient(ClientConfig config);

  // The secret, nullopt when there is no item, or an error text.
  std::expected<std::optional<std::string>, std::string> load(std::string_view service, std::string_view account);
  // Creates the item or replaces its secret.
  std::expected<void, std::string> store(std::string_view service, std::string_view account, std::string_view secret);
  // An item that does not exist is success.
  std::expected<void, std::string> remove(std::string_view service, std::string_view account);

 private:
  using HelperAnswer = std::expected<std::optional<std::string>, std::string>;
  // nullopt: the helper road does not apply (not a helper service, or not the signed build).
  std::optional<HelperAnswer> run_credential_helper(std::string_view service, std::string_view account, HelperOp op,
                                                    std::string_view data);
  std::expected<std::string, std::string> direct_service(std::string_view service) const;
  // The keychain entry name of `service`, or the failure text when it has none or no keychain is set.
  std::expected<std::string, std::string> keychain_entry(std::string_view service) const;

  ClientConfig config_;
};

}  // namespace velmora::credential_client
