// The data home and the app data folder: the names they are made of, the tests that tell what a
// folder holds (a data home, account data), and small path questions (default place, staging
// folder, same place). The app data folder only records where the data home is and whether a move
// of it is under way; the data home holds the user's data.
// Stateless; every function may be called from any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace velmora::data_home {

inline constexpr std::string_view kHomeMarkerName = ".pemblor-home";
inline constexpr std::string_view kHomeMarkerText = "Pemblor";
inline constexpr std::string_view kProfilesName = "profiles";
inline constexpr std::string_view kDatabaseName = "velmora.db";
inline constexpr std::string_view kOwnerMarkerName = ".owner";
inline constexpr std::string_view kPointerFileName = "data-home.txt";
inline constexpr std::string_view kMoveJournalFileName = "data-home-move.json";
inline constexpr std::string_view kStagingFolderName = ".pemblor-moving";
inline constexpr std::string_view kRelocateHoldName = "relocate-hold-locked";
inline constexpr std::string_view kSessionLockedName = "session-locked";
inline constexpr std::string_view kDefaultHomeName = "Pemblor";
inline constexpr std::string_view kOlderHomeName = "Pemblor数据";
inline constexpr std::string_view kBundleIdentifier = "cn.velmora.desktop";
inline constexpr std::string_view kQaBundleIdentifier = "cn.velmora.desktop.qa";

// The entries removed when a place stops being a data home, in removal order.
std::span<const std::string_view> data_entry_names();

// The folder "Pemblor" beside the app data folder (inside it when it has no parent).
std::filesystem::path default_data_folder(const std::filesystem::path& app_data_folder);

// The folder ".pemblor-moving" beside `target`; "新保存位置无效" when `target` has no parent.
std::expected<std::filesystem::path, std::string> staging_folder_path(const std::filesystem::path& target);

// Canonical form when the path can be made canonical, else the path as given.
std::filesystem::path canonical_or_given(const std::filesystem::path& path);

// Both canonical forms equal component by component; when either cannot be made canonical, the
// paths as given compared component by component.
bool same_location(const std::filesystem::path& a, const std::filesystem::path& b);

// `inner` begins with `outer` component by component and is longer.
bool lies_strictly_inside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// A folder holding a file ".pemblor-home", a folder "profiles" or a file "velmora.db".
bool is_data_home(const std::filesystem::path& folder);

// A file "velmora.db" in the folder, or a folder directly in its "profiles" that holds a file
// "velmora.db" or ".owner". An unreadable "profiles" means no account data.
bool holds_account_data(const std::filesystem::path& folder);

// Yes when the folder has no entries or cannot be read.
bool directory_is_empty(const std::filesystem::path& folder);

}  // namespace velmora::data_home
