// Reading back what the record tables hold where a save needs it: the stored note and list
// categories (whose content a locked note keeps) and the stored plain notes.
//
// Threading: the caller holds the account slot's lock.
#pragma once

#include <vector>

#include "storage/database/connection.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::save {

// Every row of `categories` (privacy flags unset), in no particular order, read as the load reads it.
StorageResult<std::vector<snapshot::CategoryRecord>> read_stored_categories(Connection& connection);
// Every row of `legacy_notes`.
StorageResult<std::vector<snapshot::NoteRecord>> read_stored_plain_notes(Connection& connection);

}  // namespace velmora::storage::save
