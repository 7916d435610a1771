// The managed application state (`AppState`): the application data folder and the startup health,
// fixed at creation; the current data home, which a data-home move replaces while the program runs; and the account slot,
// which holds the open account store with the folder it was opened in and the mounted scope
// (storage/database/account_slot.hpp; taken through storage::lock_store).
//
// Thread-safe: the data home sits behind its own lock, the account slot behind one of its own.
#pragma once

#include <filesystem>
#include <mutex>
#include <utility>

#include "app_state/startup_health.hpp"
#include "storage/database/account_slot.hpp"

namespace velmora::app_state {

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

  storage::GuardedAccountSlot& account_slot() { return account_slot_; }

 private:
  const std::filesystem::path app_data_folder_;
  const StartupHealth health_;
  mutable std::mutex data_home_mutex_;
  std::filesystem::path data_home_;
  storage::GuardedAccountSlot account_slot_;
};

}  // namespace velmora::app_state
