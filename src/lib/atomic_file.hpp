// The one atomic file writer: small state files are written to a temporary sibling
// (".tmp-" + file name + "-" + a random version-4 UUID), flushed to disk, and renamed over the
// target, so a reader sees either the old or the new content, never a part. The folder is flushed
// after the rename so the new name survives a power loss. The file gets mode 0600.
// Thread-safe; concurrent writers of the same target each win whole (last rename wins).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::lib {

// The folder of `path` must exist. On failure the target is unchanged and no temporary is left.
std::expected<void, std::string> write_text_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace velmora::lib
