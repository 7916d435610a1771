// Registration of the main panel's commands (docking, surface, region, drag and resize), called by
// register_commands where their names fall in the command catalogue.
#pragma once

#include "commands/command_table.hpp"

namespace velmora::app {

void register_main_panel_commands(commands::CommandTable& table);

}  // namespace velmora::app
