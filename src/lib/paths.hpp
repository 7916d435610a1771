// Where the application keeps its files for the current user:
//  - the application data folder: $XDG_DATA_HOME (when absolute, else $HOME/.local/share) joined
//    with the bundle identifier "cn.velmora.desktop";
//  - the default data home: the folder "Pemblor" beside it.
// Reads the environment on every call; thread-safe as long as nobody changes the environment.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::lib {

std::expected<std::filesystem::path, std::string> app_data_folder();
std::expected<std::filesystem::path, std::string> default_data_home();

}  // namespace velmora::lib
