// The folders that hold user data are private to the user: every folder made here has mode 0700
// whatever the umask. Thread-safe.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::lib {

// Creates a folder and its missing parents. Existing folders keep their mode. Success when
// `folder` exists as a folder afterwards; the error names the path that failed.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

// A folder the program writes into: created with its missing parents when absent; when present it
// must be a real folder, not a link to one (the folders above it may be reached through links),
// and it is tightened: no access for anyone but the owner (0700 unless the owner took some of it
// away). The error names the path and the system's text (a link: the
// text of ELOOP; anything else that is not a folder: the text of ENOTDIR).
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);

}  // namespace velmora::lib
