// Registration of the quick-add window's commands, called by register_commands where their names
// fall in the command catalogue.
#pragma once

#include "commands/command_table.hpp"

namespace velmora::app {

void register_quick_add_commands(commands::CommandTable& table);

}  // namespace velmora::app
