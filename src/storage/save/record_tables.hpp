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

#include <cstddef>

#include "storage/database/connection.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::save {

// What a write left out because the snapshot contradicts itself; counts only, for the caller's log.
struct RecordsReport {
  // Links of to-dos to tag ids that name no tag this write stores (each to-do and tag once).
  std::size_t unknown_tag_links = 0;
  // Tags not stored because an earlier tag of the snapshot has the same name (letter case ignored,
  // as the database compares names): the first one keeps the name.
  std::size_t duplicate_tags = 0;
};

// Tag names may be exchanged or rotated among tags in one snapshot; links to tags the snapshot does
// not carry are skipped (and counted in `report`) instead of failing every save.
StorageResult<void> replace_all_records(Connection& connection, const snapshot::AppSnapshot& snapshot,
                                        RecordsReport* report = nullptr);

}  // namespace velmora::storage::save
