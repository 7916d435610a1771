// Schema installation and column upgrade of an account database, and the small operations on
// `app_meta` and on table columns that it and other parts use.
//
// `ensure_schema` keeps no version history: each run creates what is missing, makes one safety
// copy of an early database (backups/velmora-before-schema-2-<time>.db) before its first upgrade,
// adds the columns the file lacks, and records schema version "17". Each step runs on its own; the
// first failure ends the run, and the next run picks up what is still missing.
//
// Threading: the caller holds the account slot's lock, or owns a store not yet installed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"

namespace velmora::storage {

StorageResult<void> ensure_schema(AccountStore& store);

StorageResult<std::optional<std::string>> get_app_meta(AccountStore& store, std::string_view key);
StorageResult<void> set_app_meta(AccountStore& store, std::string_view key, std::string_view value);

// Column names of `categories`, `todos` and `advanced_reminders` as the file has them now.
StorageResult<bool> categories_has_column(AccountStore& store, std::string_view name);
StorageResult<bool> todos_has_column(AccountStore& store, std::string_view name);
StorageResult<std::vector<std::string>> advanced_reminders_columns(AccountStore& store);

}  // namespace velmora::storage
