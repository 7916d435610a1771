// Marker files of account data spaces and of the data home (ownership, claims, decisions): each is
// written once and never changed. Writing the value a marker already holds (compared trimmed)
// succeeds without touching it; any other value is a conflict. A new marker is written with
// lib::write_text_atomically, so a crash leaves none or all of it.
// Any thread; two writers of the same new marker both succeed and the last rename wins.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::account_spaces {

inline constexpr char kMarkerUnreadableText[] = "数据归属标识不可读";
inline constexpr char kMarkerConflictText[] = "数据归属标识冲突";
inline constexpr char kMarkerPathInvalidText[] = "数据标识路径无效";

std::expected<void, std::string> write_account_marker(const std::filesystem::path& path, std::string_view value);

}  // namespace velmora::account_spaces
