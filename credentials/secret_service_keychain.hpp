// The helper's few keyring calls: generic-password items in the Secret Service's default
// collection, addressed by the attributes "service" and "account" of the schema
// "com.pemblor.desktop.GenericPassword" (the same items the main program reads when it reaches the
// keyring directly). Nothing here unlocks a collection or creates one, so no prompt is ever shown: a locked
// or missing default collection is a failure. Secrets fetched are zeroed before they are released.
// Single-threaded; one instance per run.
#pragma once

#include "credentials/helper_flow.hpp"

namespace pemblor::credentials {

class SecretServiceKeychain final : public HelperKeychain {
 public:
  SecretServiceKeychain() = default;
  SecretServiceKeychain(const SecretServiceKeychain&) = delete;
  SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;
  ~SecretServiceKeychain() override;

  bool open_unlocked() override;
  Lookup find(const std::string& service, const std::string& account, bool load_secret) override;
  std::span<const unsigned char> found_secret() override;
  bool add(const std::string& service, const std::string& account, std::span<const unsigned char> secret) override;
  bool replace_found(std::span<const unsigned char> secret) override;
  bool delete_found() override;

 private:
  void* service_ = nullptr;     // SecretService*
  void* collection_ = nullptr;  // SecretCollection*
  void* item_ = nullptr;        // SecretItem*
  void* secret_ = nullptr;      // SecretValue*
};

}  // namespace pemblor::credentials
