// The three thin data-home commands: the current data home as display text, the data home a move
// to a picked folder would produce (in the same form, so the page can tell "already there" by
// comparing texts), and opening the current data home in the file manager.
//
// Threading: the command thread; the data home is read from the application state under its lock.
#pragma once

#include <expected>
#include <string>

#include "app_state/app_state.hpp"

namespace velmora::data_home_commands {

std::string data_directory(const app_state::AppState& state);

std::expected<std::string, std::string> plan_data_home_directory(const app_state::AppState& state,
                                                                 const std::string& parent_directory);

// "无法打开目录：" + the system's text when the file manager cannot be started.
std::expected<void, std::string> open_data_directory(const app_state::AppState& state);

}  // namespace velmora::data_home_commands
