// Whole-file copies that never leave a target half written: the source is copied to a sibling in
// the target's folder, flushed to disk, and renamed over the target. On failure the sibling is
// removed and the target is untouched. The copy has mode 0600. Errors are the system's texts.
// Thread-safe.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace velmora::storage {

// `sibling_name` is the file name of the temporary copy (it must be unique in the folder). With
// `keep_modified_time` the copy carries the source's modification time.
std::expected<void, std::string> copy_file_through_sibling(const std::filesystem::path& source,
                                                           const std::filesystem::path& target,
                                                           const std::string& sibling_name,
                                                           bool keep_modified_time);

// A copy of `source` at `target` through a sibling named ".tmp-<target name>-<random hex>".
std::expected<void, std::string> copy_file_atomically(const std::filesystem::path& source,
                                                      const std::filesystem::path& target);

// The local time as "%Y%m%d-%H%M%S".
std::string local_time_stamp(std::chrono::system_clock::time_point at);

}  // namespace velmora::storage
