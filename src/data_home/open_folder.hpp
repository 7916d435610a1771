// Shows a folder or a file in the desktop's file manager. The helper programs are started with
// their arguments as a vector (no shell) and are not waited for: a detached thread reaps each one.
// Any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::data_home {

// Opens the folder with "xdg-open" (found on PATH). When it cannot be started:
// "无法打开目录：" + the system's text.
std::expected<void, std::string> open_in_finder(const std::filesystem::path& path);

// Shows the item selected in its folder through the file manager's D-Bus interface
// (org.freedesktop.FileManager1.ShowItems, called by "gdbus"); when that call cannot be made or
// fails, opens the item's folder instead. Errors as open_in_finder.
std::expected<void, std::string> reveal_in_finder(const std::filesystem::path& path);

// "file://" + the absolute path with every byte outside the unreserved set and "/" percent-encoded.
std::string file_uri(const std::filesystem::path& absolute_path);

}  // namespace velmora::data_home
