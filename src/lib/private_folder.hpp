// Creates a folder and its missing parents with mode 0700 (less the umask): the folders that hold
// user data are private to the user. Existing folders keep their mode. Thread-safe.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::lib {

// Success when `folder` exists as a folder afterwards; the error names the path that failed.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

}  // namespace velmora::lib
