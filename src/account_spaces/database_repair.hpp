// The checked open of an account database (and of the data home's own database) with its repair
// path: a database that fails the quick check is moved, never deleted, into
// "recovery/corrupt-<time>-<uuid>"; the newest sound copy in `backups` replaces it, or, when there
// is none, an empty database starts in its place. Loading a space as an account refuses an empty
// replacement: it leaves ".recovery-required", which blocks every later load of that space.
//
// Threading: runs on the caller's thread outside the account slot's lock; the returned store
// belongs to the caller until it is installed.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/keychain.hpp"
#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"

namespace velmora::account_spaces {

inline constexpr char kRecoveryRequiredText[] =
    "账号数据曾检测到损坏且没有可用备份，原文件已安全隔离；为避免空数据覆盖，应用已停止加载，请先恢复数据";
inline constexpr char kResetAfterCorruptionText[] =
    "账号数据库损坏且没有可用备份，原文件已安全隔离；为避免空数据覆盖，应用已停止加载";

enum class DatabaseStatus { Healthy, RestoredBackup, ResetAfterCorruption };

// "healthy", "restored_backup", "reset_after_corruption".
const char* database_status_text(DatabaseStatus status);

struct OpenedAccountDatabase {
  storage::AccountStore store;
  DatabaseStatus status = DatabaseStatus::Healthy;
  std::optional<std::string> restored_backup;  // file name of the copy that replaced the database
  std::optional<std::string> quarantine;       // shown path of the quarantine folder
};

// "PRAGMA quick_check(1)" on a separate read-only connection answers "ok". The error is the
// answer or SQLite's message.
std::expected<void, std::string> quick_check_account_database(const std::filesystem::path& file);

storage::StorageResult<OpenedAccountDatabase> open_account_database(const std::filesystem::path& folder,
                                                                    platform::Keychain& keychain);

// Opens a space's database for an account: refuses a blocked space, and blocks one whose damaged
// database had no usable backup.
std::expected<storage::AccountStore, std::string> load_profile_database(const std::filesystem::path& folder,
                                                                        platform::Keychain& keychain);

// Checkpoints the log; after an unclean exit also makes an automatic backup. Results are ignored.
void checkpoint_after_open(storage::AccountStore& store, bool previous_exit_unclean);

// What setup reports about the data home's own database at start.
struct StartupHealth {
  bool previous_exit_unclean = false;
  DatabaseStatus database_status = DatabaseStatus::Healthy;
  std::optional<std::string> recovered_backup;
  std::optional<std::string> quarantined_database;
};

StartupHealth startup_health_of(const OpenedAccountDatabase& opened, bool previous_exit_unclean);
// {previousExitUnclean, databaseStatus, recoveredBackup, quarantinedDatabase}, in that order.
nlohmann::ordered_json startup_health_json(const StartupHealth& health);

}  // namespace velmora::account_spaces
