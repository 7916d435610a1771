// The managed application state (`AppState`): the application data folder, fixed at creation, and
// the current data home, which a data-home move replaces while the program runs. Readers take a
// copy of the data home each time they build a path inside it; nobody keeps one.
// Thread-safe: the data home sits behind its own lock.
#pragma once

#include <filesystem>
#include <mutex>

namespace velmora::app_state {

class AppState {
 public:
  AppState(std::filesystem::path app_data_folder, std::filesystem::path data_home)
      : app_data_folder_(std::move(app_data_folder)), data_home_(std::move(data_home)) {}

  const std::filesystem::path& app_data_folder() const { return app_data_folder_; }

  std::filesystem::path current_data_home() const {
    std::lock_guard lock(data_home_mutex_);
    return data_home_;
  }

  void set_data_home(std::filesystem::path folder) {
    std::lock_guard lock(data_home_mutex_);
    data_home_ = std::move(folder);
  }

 private:
  const std::filesystem::path app_data_folder_;
  mutable std::mutex data_home_mutex_;
  std::filesystem::path data_home_;
};

}  // namespace velmora::app_state
