// The order in which the repair path tries the copies in a data space's `backups` folder: newest
// first by the time written in the name ("velmora-" or "velmora-auto-" then "%Y%m%d-%H%M%S-%3f",
// local time), else by the file's modification time; files with neither come last; at equal times
// a copy made on request comes before an automatic one. Pure except for reading the folder.
// Any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/database/storage_error.hpp"

namespace velmora::account_spaces {

using BackupTime = std::chrono::system_clock::time_point;

// The time in the file stem after "velmora-auto-" or "velmora-", or else `modified`.
std::optional<BackupTime> database_backup_time(const std::string& file_name, std::optional<BackupTime> modified);

struct BackupCandidate {
  std::filesystem::path path;
  std::optional<BackupTime> time;
};

// Sorts in trying order (stable for equal keys).
void order_backup_candidates(std::vector<BackupCandidate>& candidates);

// The entries of `backups` whose extension is exactly "db", in trying order; none without the folder.
storage::StorageResult<std::vector<BackupCandidate>> list_backup_candidates(const std::filesystem::path& folder);

}  // namespace velmora::account_spaces
