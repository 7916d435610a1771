// The open database of one data directory: its folder, the account's privacy state and the one
// connection to `velmora.db`. Dropping the store closes the connection. Move-only.
//
// Threading: the account store is used only by the thread that holds the account slot's lock
// (account_slot.hpp); a store that is not yet installed belongs to the thread that opened it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "storage/database/connection.hpp"

namespace velmora::storage {

// The account's privacy state as far as the database layer knows it: the stored privacy lock
// configuration (app_meta "privacy-lock-v1") as its JSON text, absent when none is stored. The
// privacy lock reads and changes it under the account slot's lock.
struct PrivacyState {
  std::optional<std::string> lock_config_json;
};

struct AccountStore {
  std::filesystem::path data_directory;
  PrivacyState privacy;
  Connection connection;
};

}  // namespace velmora::storage
