// The settings that start-up acts on before any account is signed in (launch at login, starting
// hidden, the main window's collapse, keep-on-top and width) live in each account's database, which
// start-up cannot read: no account is mounted yet. A small copy of just these keys is kept for the
// device in the application data folder, rewritten whenever a save changes them, and read at start
// in place of the data home's own database (which stays the fall-back for a device without a copy).
//
// Thread-safe: every call works on the file alone; concurrent writers leave one whole copy.
#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

namespace velmora::startup_preferences {

inline constexpr char kDeviceCopyName[] = "startup-settings.json";

// The start-up keys of a settings object, as an object holding only those present.
nlohmann::json startup_keys_of(const nlohmann::json& settings);

// Writes the start-up keys of `settings` when they differ from the copy on disk (atomically, 0600).
// A failure leaves the older copy; start-up then acts on the older values.
void remember_startup_settings(const std::filesystem::path& app_data_folder, const nlohmann::json& settings);

// The device's copy; none when there is no readable copy holding an object.
std::optional<nlohmann::json> read_device_copy(const std::filesystem::path& app_data_folder);

}  // namespace velmora::startup_preferences
