// The rules the data tree copy applies to every entry name, the names clean-up removal keeps, and
// the errors that count as a busy file worth retrying. Pure functions; any thread.
#pragma once

#include <string_view>
#include <system_error>

namespace velmora::data_home {

// Names the copy leaves out at every depth: the app data folder's own records, the move's staging
// folder, placeholder stores, the web view engine's caches and stores (any ASCII case), lock files
// (any ASCII case), and database sidecars ending in "-wal", "-shm" or "-journal" (case matters).
bool is_skipped_in_copy(std::string_view name);

// Names ending in ".pbldata" or ".pblbackup" (any ASCII case): the user's portable data files and
// backup packages, which no clean-up removes whatever folder they are in.
bool is_kept_in_removal(std::string_view name);

// EPERM, EIO, EACCES, EPIPE, EDOM and ETIMEDOUT: a file another process holds for a moment.
bool is_busy_error(const std::error_code& error);

}  // namespace velmora::data_home
