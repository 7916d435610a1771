// A keychain in memory for the cipher tests: items in a map, failures switched on per operation,
// and a count of stores so a test can tell whether a key was created.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/keychain.hpp"

namespace velmora::privacy::testing {

class MemoryKeychain : public platform::Keychain {
 public:
  std::expected<std::optional<platform::SecretBytes>, std::string> load(std::string_view service,
                                                                        std::string_view account) override {
    std::unique_lock lock(mutex_);
    if (!load_error.empty()) return std::unexpected(load_error);
    auto it = items_.find({std::string(service), std::string(account)});
    std::optional<platform::SecretBytes> found;
    if (it != items_.end()) found = it->second;
    lock.unlock();
    // Widens the window between "no item" and the store that follows, for the race test.
    if (load_delay.count() > 0) std::this_thread::sleep_for(load_delay);
    return found;
  }

  std::expected<void, std::string> store(std::string_view service, std::string_view account,
                                 std::span<const std::uint8_t> secret) override {
    std::lock_guard lock(mutex_);
    if (!store_error.empty()) return std::unexpected(store_error);
    ++stores_;
    items_[{std::string(service), std::string(account)}] = platform::SecretBytes(secret.begin(), secret.end());
    return {};
  }

  std::expected<void, std::string> remove(std::string_view service, std::string_view account) override {
    std::lock_guard lock(mutex_);
    items_.erase({std::string(service), std::string(account)});
    return {};
  }

  void put(std::string_view service, std::string_view account, std::string_view text) {
    std::lock_guard lock(mutex_);
    items_[{std::string(service), std::string(account)}] = platform::SecretBytes(text.begin(), text.end());
  }
  std::optional<std::string> item(std::string_view service, std::string_view account) {
    std::lock_guard lock(mutex_);
    auto it = items_.find({std::string(service), std::string(account)});
    if (it == items_.end()) return std::nullopt;
    return std::string(it->second.begin(), it->second.end());
  }
  int stores() {
    std::lock_guard lock(mutex_);
    return stores_;
  }

  // Set before the calls under test; not changed while other threads use the keychain.
  std::string load_error;
  std::string store_error;
  std::chrono::milliseconds load_delay{0};

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, platform::SecretBytes> items_;
  int stores_ = 0;
};

}  // namespace velmora::privacy::testing
