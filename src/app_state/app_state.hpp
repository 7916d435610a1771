// The managed application state (`AppState`): the application data folder and the startup health,
// fixed at creation; the current data home, which a data-home move replaces while the program runs; and the account slot,
// which holds the open account store with the folder it was opened in and the mounted scope.
//
// Thread-safe: the data home sits behind its own lock. The account slot sits behind one lock of its
// own, the only lock around the account database; it is taken through storage::lock_store (see
// storage/database/store_access.hpp), held for one whole operation, and waited for without a
// time-out. A holder that leaves by an exception poisons it: every later attempt then fails until
// the program restarts.
#pragma once

#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app_state/startup_health.hpp"
#include "storage/database/account_store.hpp"

namespace velmora::app_state {

struct AccountSlot {
  // The open store; setup puts the first one in, mounting and unmounting replace it.
  std::optional<storage::AccountStore> store;
  // The folder the store was opened in (where the write guard looks for a pending restore).
  std::filesystem::path folder;
  // The profile id of the mounted account data space; none while no space is mounted.
  std::optional<std::string> scope;
};

// Holds the account slot's lock; movable, released when dropped.
class AccountSlotGuard {
 public:
  AccountSlotGuard(AccountSlotGuard&&) noexcept = default;
  AccountSlotGuard& operator=(AccountSlotGuard&&) = delete;
  AccountSlotGuard(const AccountSlotGuard&) = delete;
  AccountSlotGuard& operator=(const AccountSlotGuard&) = delete;
  ~AccountSlotGuard() {
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) *poisoned_ = true;
  }

  AccountSlot& operator*() const { return *slot_; }
  AccountSlot* operator->() const { return slot_; }

 private:
  friend class AppState;
  AccountSlotGuard(std::unique_lock<std::mutex> lock, AccountSlot* slot, bool* poisoned)
      : lock_(std::move(lock)), slot_(slot), poisoned_(poisoned), exceptions_at_entry_(std::uncaught_exceptions()) {}

  std::unique_lock<std::mutex> lock_;
  AccountSlot* slot_;
  bool* poisoned_;
  int exceptions_at_entry_;
};

class AppState {
 public:
  AppState(std::filesystem::path app_data_folder, std::filesystem::path data_home, StartupHealth health = {})
      : app_data_folder_(std::move(app_data_folder)), health_(std::move(health)), data_home_(std::move(data_home)) {}

  const std::filesystem::path& app_data_folder() const { return app_data_folder_; }
  const StartupHealth& startup_health() const { return health_; }

  std::filesystem::path current_data_home() const {
    std::lock_guard lock(data_home_mutex_);
    return data_home_;
  }

  void set_data_home(std::filesystem::path folder) {
    std::lock_guard lock(data_home_mutex_);
    data_home_ = std::move(folder);
  }

  // Waits for the account slot's lock; nullopt when it is poisoned.
  std::optional<AccountSlotGuard> lock_account_slot() {
    std::unique_lock lock(account_mutex_);
    if (account_poisoned_) return std::nullopt;
    return AccountSlotGuard(std::move(lock), &account_, &account_poisoned_);
  }

 private:
  const std::filesystem::path app_data_folder_;
  const StartupHealth health_;
  mutable std::mutex data_home_mutex_;
  std::filesystem::path data_home_;

  std::mutex account_mutex_;
  bool account_poisoned_ = false;  // guarded by account_mutex_
  AccountSlot account_;
};

}  // namespace velmora::app_state
