// Registration of the lifecycle and quit commands, called by register_commands where their names
// fall in the command catalogue (they come last).
#pragma once

#include "commands/command_table.hpp"

namespace velmora::app {

void register_lifecycle_commands(commands::CommandTable& table);

}  // namespace velmora::app
