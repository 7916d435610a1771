// What storage knows of a backup restore: while the marker `migration-pending.sealed` is in a data
// folder, a restore began there and never finished. Opening the folder first finishes it (rolls it
// back) through `FinishInterruptedRestore`, and the write guard refuses edits while the marker stays.
// The backup module does the work behind this seam, so storage sits below backup and never
// includes it.
//
// Threading: the step runs inside open_database on the opener's thread, before the store is shared.
#pragma once

#include <filesystem>
#include <functional>

#include "storage/database/storage_error.hpp"

namespace velmora::storage {

inline constexpr char kPendingRestoreMarker[] = "migration-pending.sealed";

// Does nothing when the folder has no marker; a failure leaves the marker for the next open.
using FinishInterruptedRestore = std::function<StorageResult<void>(const std::filesystem::path& data_directory)>;

}  // namespace velmora::storage
