// The file writers of the program; every file they make has mode 0600 whatever the umask, and none
// follows a link in the place of the file it makes.
//  - write_new_file: the one exclusive-create writer. The file must not exist yet; its content is
//    flushed to disk before it returns.
//  - write_text_atomically: the one atomic writer. Small state files are written to a temporary
//    sibling (".tmp-" + file name + "-" + a random version-4 UUID) with write_new_file and renamed
//    over the target, so a reader sees either the old or the new content, never a part. The folder
//    is flushed after the rename so the new name survives a power loss. A link in the target's
//    place is replaced, never followed.
// Thread-safe; concurrent atomic writers of the same target each win whole (last rename wins).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::lib {

// Fails when anything (a file, a folder, a link) is at `path`; a file left half written by a
// failure is removed. The error names the step and the path, then the system's text.
std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view text);

// The folder of `path` must exist. On failure the target is unchanged and no temporary is left.
std::expected<void, std::string> write_text_atomically(const std::filesystem::path& path, std::string_view text);
// The same with the temporary sibling named by the caller (a format that names its temporaries).
std::expected<void, std::string> write_text_atomically(const std::filesystem::path& path, std::string_view text,
                                                       std::string_view temporary_name);

}  // namespace velmora::lib
