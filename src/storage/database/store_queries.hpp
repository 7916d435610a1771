// Small read-only questions and settings-row operations on an account database: whether it is
// empty, how much user data it holds, the quick integrity check, and the settings row (id 1) used
// by backups and restores.
//
// Threading: the caller holds the account slot's lock (or owns a store not yet installed).
#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"

namespace velmora::storage {

// True when `todos` and `categories` hold no row at all.
StorageResult<bool> count_todos_and_categories(AccountStore& store);

struct UserDataCounts {
  std::uint64_t todo_count = 0;
  std::uint64_t note_count = 0;  // notes that are not blank defaults, plus non-empty plain notes
  std::uint64_t attachment_count = 0;
  bool has_user_data = false;  // any of the counts, or any tag, template or advanced reminder
};

StorageResult<UserDataCounts> has_user_data(AccountStore& store);

// "PRAGMA quick_check(1)" must answer "ok"; anything else is InvalidBackup with the answer.
StorageResult<void> quick_check_database(AccountStore& store);

// The settings object; an empty object when there is no row. Errors are display-ready texts of the
// database or of the JSON reader.
std::expected<nlohmann::json, std::string> read_settings_json(Connection& connection);
std::expected<void, std::string> write_settings_json(Connection& connection, const nlohmann::json& value);

}  // namespace velmora::storage
