// The names of the files and folders an account data space is made of, and the small file helpers
// shared by its operations: trimming marker text, reading a marker.
// Stateless; any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::account_spaces {

inline constexpr std::string_view kDatabaseName = "velmora.db";
inline constexpr std::string_view kProfilesName = "profiles";
inline constexpr std::string_view kProfileLocationsName = "profile-locations";
inline constexpr std::string_view kOwnerName = ".owner";
inline constexpr std::string_view kRecoveryRequiredName = ".recovery-required";
inline constexpr std::string_view kRecoveryFolderName = "recovery";
inline constexpr std::string_view kBackupsFolderName = "backups";
inline constexpr std::string_view kClaimedLegacyName = ".claimed-legacy";
inline constexpr std::string_view kQaDataMigratedName = ".qa-data-migrated";
inline constexpr std::string_view kLegacyDataClaimName = ".legacy-data-claim";
inline constexpr std::string_view kLegacyDataOwnerName = ".legacy-data-owner";
inline constexpr std::string_view kQaDataClaimName = ".qa-data-claim";
inline constexpr std::string_view kQaDataOwnerName = ".qa-data-owner";

// White space removed at both ends.
std::string_view trim_white_space(std::string_view text);

// The whole file as text; the error is the system's text.
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);

// True when something (a file, folder or dangling link) is at the path.
bool path_exists(const std::filesystem::path& path);

}  // namespace velmora::account_spaces
