// Opening the database of a data folder (the one way an AccountStore comes to be), and the two
// maintenance operations on an open store that leave everything in the database file itself.
//
// open_database: creates the folder (0700, with missing parents), rolls back an interrupted backup
// restore, opens `velmora.db` with the fixed connection settings (write-ahead log, foreign keys,
// secure delete, full synchronous writes, 5-second busy timeout), installs or upgrades the schema,
// loads the stored privacy configuration, and creates and upgrades the cloud bookkeeping tables.
// It never returns a partly opened store and writes nothing to the diagnostics log.
//
// Threading: runs on the caller's thread and touches no shared state; installing the store in the
// account slot is the caller's business.
#pragma once

#include <filesystem>

#include "storage/database/account_store.hpp"
#include "storage/database/interrupted_restore.hpp"
#include "storage/database/storage_error.hpp"

namespace velmora::storage {

inline constexpr char kDatabaseFileName[] = "velmora.db";
inline constexpr char kCloudStoreFailedText[] = "同步数据存储失败，请检查数据目录权限和可用空间";

// `finish_restore` runs before `velmora.db` is opened (backup::restore_rollback gives the real one).
StorageResult<AccountStore> open_database(const std::filesystem::path& data_directory,
                                          const FinishInterruptedRestore& finish_restore);

// "PRAGMA wal_checkpoint(TRUNCATE);" on the store's connection.
StorageResult<void> checkpoint_wal(AccountStore& store);
// Checkpoints, then switches to the rollback journal, ignoring both outcomes: afterwards the
// database is normally one file with no write-ahead log beside it.
void set_journal_mode_delete(AccountStore& store);

}  // namespace velmora::storage
