// The migration journal of a backup restore and the file operations that undo one: the journal
// lists every file the restore touches and names the restore record folder whose `velmora.db` was
// taken before the restore began. Journal files hold only a sealed private envelope (associated
// data "migration-local-journal") under the machine's local data key, so a journal cannot be read
// or forged on another machine or without the key; a file that is not an envelope is refused.
//
// Threading: these run inside the restore (which holds the write guard) or inside open_database
// before the store is shared; no two of them run at the same time for one data folder.
//
// Layering: backup sits above storage's database layer (it uses its connection and file copies).
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/keychain.hpp"
#include "storage/database/connection.hpp"

namespace velmora::backup {

inline constexpr char kRestoreRecordsFolder[] = "restore-records";

struct FileChange {
  std::filesystem::path target;
  std::optional<std::filesystem::path> before;  // saved copy of the target; none when it did not exist
  std::optional<std::filesystem::path> after;   // content put at the target; none when it was removed
};

struct Journal {
  std::filesystem::path checkpoint;  // the restore record folder
  std::vector<FileChange> changes;   // in the order the restore applies them
};

std::expected<std::string, std::string> serialize_journal(const Journal& journal);
std::expected<Journal, std::string> parse_journal(std::string_view json);

// Seals the journal into a new file (it must not exist yet) and forces it to stable storage.
std::expected<void, std::string> save_migration_journal(platform::Keychain& keychain,
                                                        const std::filesystem::path& path, const Journal& journal);
std::expected<Journal, std::string> load_migration_journal(platform::Keychain& keychain,
                                                           const std::filesystem::path& path);

// Puts a copy of `source` at `target` through a ".migration-write-<uuid>" sibling that carries the
// source's modification time; the target is either replaced whole or left untouched.
std::expected<void, std::string> write_migration_file_atomically(const std::filesystem::path& source,
                                                                 const std::filesystem::path& target);

// Undoes the changes, last first, stopping at the first failure (which is returned).
std::expected<void, std::string> roll_back_file_changes(const std::vector<FileChange>& changes);

// SQLite's online backup of "main" onto "main", 256 pages a step, pausing 5 ms when a step leaves
// work or meets a busy or locked database.
std::expected<void, std::string> copy_database_online(storage::Connection& source, storage::Connection& destination);

}  // namespace velmora::backup
