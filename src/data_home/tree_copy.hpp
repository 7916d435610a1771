// The copy of a data tree into another folder: entry names under the copy rules (copy_rules.hpp)
// are left out, folders are copied recursively, links and special files stop the copy, and each
// regular file is copied under the busy-retry schedule and flushed to disk before the next one.
// Databases with sidecar files are checkpointed first (database_checkpoint.hpp).
// Nothing is copied in parallel. Any thread; the source must not change while it runs.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::data_home {

// Folders are created 0700; files 0666 less the umask. A file that still cannot be copied fails
// the copy with "无法复制 " + source path + "：" + the system's text.
std::expected<void, std::string> copy_data_tree(const std::filesystem::path& source,
                                                const std::filesystem::path& destination);

}  // namespace velmora::data_home
