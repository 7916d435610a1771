// The account slot: the open account store with the folder it was opened in and the mounted scope,
// behind one lock of its own, the only lock around the account database. It is taken through
// lock_store (see store_access.hpp), held for one whole operation, and waited for without a
// time-out. A holder that leaves by an exception poisons it: every later attempt then fails until
// the program restarts.
//
// Thread-safe.
#pragma once

#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "storage/database/account_store.hpp"

namespace velmora::storage {

struct AccountSlot {
  // The open store; setup puts the first one in, mounting and unmounting replace it.
  std::optional<AccountStore> store;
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
  friend class GuardedAccountSlot;
  AccountSlotGuard(std::unique_lock<std::mutex> lock, AccountSlot* slot, bool* poisoned)
      : lock_(std::move(lock)), slot_(slot), poisoned_(poisoned), exceptions_at_entry_(std::uncaught_exceptions()) {}

  std::unique_lock<std::mutex> lock_;
  AccountSlot* slot_;
  bool* poisoned_;
  int exceptions_at_entry_;
};

class GuardedAccountSlot {
 public:
  // Waits for the lock; nullopt when it is poisoned.
  std::optional<AccountSlotGuard> lock() {
    std::unique_lock lock(mutex_);
    if (poisoned_) return std::nullopt;
    return AccountSlotGuard(std::move(lock), &slot_, &poisoned_);
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  AccountSlot slot_;
};

}  // namespace velmora::storage
