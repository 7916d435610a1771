// Finishing an interrupted backup restore when a data folder is opened: while the marker
// `migration-pending.sealed` exists, the restore began and never finished, so its file changes
// are undone, the database copied into its restore record folder is put back over `velmora.db`,
// and only then is the marker removed. An interruption anywhere leaves the marker, and the next
// open starts the rollback again from the beginning (every step can be repeated).
//
// Threading: runs inside open_database on the caller's thread, before any store of the folder is
// shared.
//
// Layering: backup sits above storage's database layer, which runs this step only through the seam
// of storage/database/interrupted_restore.hpp.
#pragma once

#include <filesystem>

#include "platform/keychain.hpp"
#include "storage/database/interrupted_restore.hpp"
#include "storage/database/storage_error.hpp"

namespace velmora::backup {

inline constexpr char kRestoreRecordOutsideText[] = "恢复记录位置无效，请保留原数据并联系支持";

// Nothing to do without the marker. Every failure is InvalidBackup and leaves the marker.
storage::StorageResult<void> finish_pending_restore(platform::Keychain& keychain, const std::filesystem::path& data_directory);

// True when `checkpoint`'s parent folder is exactly `<data_directory>/restore-records`, compared
// component by component (a checkpoint named "." or "..", or without a parent, never is).
bool checkpoint_in_restore_records(const std::filesystem::path& checkpoint,
                                   const std::filesystem::path& data_directory);

// The step open_database runs first: finish_pending_restore with `keychain`, which must outlive it.
storage::FinishInterruptedRestore restore_rollback(platform::Keychain& keychain);

}  // namespace velmora::backup
