// The keychain on the desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC) through
// libsecret. Items live in the default collection ("login" on GNOME) with the attributes "service"
// and "account". The keychain never asks the user anything: a locked default collection is not
// unlocked (that would raise the desktop's password prompt) but makes every operation fail with its
// error text. No libsecret or GLib type appears here.
//
// Threading: every method may be called from any thread and blocks until the service answers;
// libsecret's synchronous calls run their own private main loop, so no GLib main loop is needed.
#pragma once

#include "platform/keychain.hpp"

namespace velmora::platform::secret_service {

class SecretServiceKeychain final : public Keychain {
 public:
  std::expected<std::optional<SecretBytes>, std::string> load(std::string_view service,
                                                              std::string_view account) override;
  Status store(std::string_view service, std::string_view account,
               std::span<const std::uint8_t> secret) override;
  Status remove(std::string_view service, std::string_view account) override;
};

}  // namespace velmora::platform::secret_service
