// An in-memory keychain for tests and the headless harness: items by (service, account), and
// failures that tests switch on by operation ("load", "store", "remove") to stand in for an
// unreachable or locked keychain. A failing operation changes nothing.
//
// Threading: every method may be called from any thread; one lock guards items and failures.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/keychain.hpp"

namespace velmora::platform::fake {

class FakeKeychain final : public Keychain {
 public:
  ~FakeKeychain() override;

  std::expected<std::optional<SecretBytes>, std::string> load(std::string_view service,
                                                              std::string_view account) override;
  Status store(std::string_view service, std::string_view account,
               std::span<const std::uint8_t> secret) override;
  Status remove(std::string_view service, std::string_view account) override;

  // From now on `operation` fails with `text` until clear_failure.
  void fail(std::string operation, std::string text);
  void clear_failure(std::string_view operation);

  // Inspection for tests, past any failure switch: the stored secret, and how many items exist.
  std::optional<SecretBytes> peek(std::string_view service, std::string_view account) const;
  std::size_t item_count() const;

 private:
  using Key = std::pair<std::string, std::string>;
  std::optional<std::string> failure(std::string_view operation) const;  // lock held

  mutable std::mutex mutex_;
  std::map<Key, SecretBytes> items_;
  std::map<std::string, std::string, std::less<>> failures_;
};

}  // namespace velmora::platform::fake
