// Assembling the whole snapshot of an account database from its tables, in a fixed order: to-dos
// (with their tags), categories, tags, plain notes, templates, quick-add presets, saved filters,
// advanced reminders, settings (with `cloudSyncRevision` set from the synchronisation state) and
// the old-data migration record. A database without any to-do and category row gives the
// first-run data instead (`schemaVersion` 10, nothing written); otherwise `schemaVersion` is the
// database schema's 17. Reads only; there is no partial result.
//
// Threading: the caller holds the account slot's lock (or owns a store not yet installed).
#pragma once

#include <cstdint>

#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::load {

inline constexpr std::int64_t kDatabaseSchemaVersion = 17;

StorageResult<snapshot::AppSnapshot> load_app_data(AccountStore& store);

// The `revision` of the synchronisation state (`cloud_meta` row 1); 0 when there is no state or it
// cannot be read, because the load never fails on it.
std::int64_t cloud_sync_revision(AccountStore& store);

}  // namespace velmora::storage::load
