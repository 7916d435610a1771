// The copy of a data tree into another folder: entry names under the copy rules (copy_rules.hpp)
// are left out, folders are copied recursively, links and special files stop the copy (in the
// source, and where the copy would write in the destination), and each regular file is copied
// under the busy-retry schedule and flushed to disk before the next one.
// Databases with sidecar files are checkpointed first (database_checkpoint.hpp).
// Nothing is copied in parallel. Any thread; the source must not change while it runs.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::data_home {

// The refusal of a link or special file, in the source or in the place of what a move writes.
inline constexpr std::string_view kUnsupportedEntryText = "数据目录包含不支持的链接或特殊文件，已停止更改位置";

// Folders are made 0700 (those already in the destination are tightened to it) and files 0600,
// whatever the umask. A link in the source, or where the copy would write, fails it with
// kUnsupportedEntryText. A file that still cannot be copied fails the copy with "无法复制 " + source path + "：" +
// the system's text.
std::expected<void, std::string> copy_data_tree(const std::filesystem::path& source,
                                                const std::filesystem::path& destination);

}  // namespace velmora::data_home
