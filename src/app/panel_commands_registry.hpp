// The main panel's commands, in the groups the command catalogue's order puts them: the collapse
// state diagnostic among the diagnostics; the window's surface and metrics; the rail geometry; the
// dock commands.
#pragma once

#include "commands/command_table.hpp"

namespace velmora::app {

void register_collapse_diagnostic_command(commands::CommandTable& table);
void register_main_surface_commands(commands::CommandTable& table);
void register_rail_geometry_command(commands::CommandTable& table);
void register_dock_commands(commands::CommandTable& table);

}  // namespace velmora::app
