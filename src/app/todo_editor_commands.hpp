// The to-do editor window's six commands.
#pragma once

#include "commands/command_table.hpp"

namespace velmora::app {

void register_todo_editor_commands(commands::CommandTable& table);

}  // namespace velmora::app
