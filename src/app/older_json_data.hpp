// The one-time import of the data the oldest versions kept as JSON files, run by setup on the data
// home's own database. Only the program's own folders are searched (never the working directory,
// which anyone who starts the program can choose): `data` beside the program file, then `data` in
// the program's resource folder, `../share/velmora` from the program's folder. A candidate whose
// import fails is logged and skipped; the next one is tried.
//
// Threading: the setup thread; the store belongs to the caller.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"

namespace velmora::app {

// Imports the older JSON files of `folder` into the store: true after an import, false when the
// folder holds no older data.
using LegacyJsonImport =
    std::function<storage::StorageResult<bool>(storage::AccountStore& store, const std::filesystem::path& folder)>;

// The folder of the running program file, or nothing when the system does not tell.
std::optional<std::filesystem::path> running_program_folder();

// The candidate folders in the order they are tried; none without a program folder.
std::vector<std::filesystem::path> older_json_candidates(const std::optional<std::filesystem::path>& program_folder);

// Runs the import once: only when the store holds no to-do and no category and no import was
// recorded (`legacy_imported`), each existing candidate folder in turn until one imports. A failed
// import is logged in the data home's log as `storage.legacy_import_failed` and skipped. The error
// (an error of the count or of the meta read) is the storage error's text.
std::expected<void, std::string> import_older_json_data(storage::AccountStore& store,
                                                        const std::vector<std::filesystem::path>& candidates,
                                                        const LegacyJsonImport& import_legacy_json,
                                                        const std::filesystem::path& data_home);

}  // namespace velmora::app
