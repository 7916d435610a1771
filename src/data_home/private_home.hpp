// The modes of a data home: the folder itself, its account data spaces (the folder "profiles" and
// each folder directly in it) and its log folder "logs" are private to the user (0700, or less
// when the owner took some access away), whatever they were made with before. Setup and the move
// of a data home apply it.
// Threading: any thread, while nothing else changes the folders involved.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::data_home {

// Creates the data home with its missing parents when absent and tightens the folders named above. A
// link in the place of one of the inner folders is left alone; the data home itself may be reached
// through one. The error names the path and the system's text.
std::expected<void, std::string> make_data_home_private(const std::filesystem::path& home);

}  // namespace velmora::data_home
