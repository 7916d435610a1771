/*
 * Answers the page's questions about the data home by reading the current path from the
 * application state and handing it to the planning and folder-opening functions.
 */
#include "data_home/commands/data_home_commands.hpp"

#include "data_home/move.hpp"
#include "data_home/open_folder.hpp"

namespace velmora::data_home_commands {

std::string data_directory(const app_state::AppState& state) { return state.current_data_home().string(); }

std::expected<std::string, std::string> plan_data_home_directory(const app_state::AppState& state,
                                                                 const std::string& parent_directory) {
  // Planning takes the current home as well as the picked folder; its refusal text is passed on as
  // the command's error.
  auto target = data_home::plan_data_home(parent_directory, state.current_data_home());
  if (!target) return std::unexpected(std::move(target.error()));
  return target->string();
}

std::expected<void, std::string> open_data_directory(const app_state::AppState& state) {
  return data_home::open_in_finder(state.current_data_home());
}

}  // namespace velmora::data_home_commands
