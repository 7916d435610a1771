// Makes the record tables of an account database hold exactly the records of one snapshot: every
// record is inserted or updated in place (so rows hanging on it through foreign keys stay), every
// row whose id the snapshot no longer carries is deleted (their dependants go with the cascades),
// the tag links of to-dos are rebuilt and the settings row is replaced. Only what differs from the
// stored rows is actually written, so an unchanged save writes nothing.
//
// It opens no transaction: the caller runs it inside a savepoint or transaction and rolls back on
// failure, so a failure half way leaves nothing behind.
//
// Threading: the caller holds the account slot's lock (or owns a store not yet installed).
#pragma once

#include "storage/database/connection.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::save {

StorageResult<void> replace_all_records(Connection& connection, const snapshot::AppSnapshot& snapshot);

}  // namespace velmora::storage::save
