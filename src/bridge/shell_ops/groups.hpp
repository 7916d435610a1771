// The shell's own operations, one group per file. Each group adds its operations ("plugin:<group>|
// <operation>", the names the capability grants) to the table that `run_shell_operation` dispatches
// after the capability check. Operations reach the desktop through the services of `AppHandle`; a
// service that is absent (null) fails the operation with a text, it never crashes.
#pragma once

#include "commands/command_table.hpp"

namespace velmora::bridge::shell_ops {

// The names every group's operations are written with.
using commands::AppHandle;
using commands::CallingWindow;
using commands::Json;
using commands::Result;
using commands::Run;
using commands::VoidResult;
namespace arg = commands::arg;
namespace read = commands::read;

void add_app_operations(commands::CommandTable& table);
void add_event_operations(commands::CommandTable& table);
void add_window_operations(commands::CommandTable& table);
void add_webview_operations(commands::CommandTable& table);
void add_menu_operations(commands::CommandTable& table);
void add_tray_operations(commands::CommandTable& table);
void add_image_operations(commands::CommandTable& table);
void add_resource_operations(commands::CommandTable& table);
void add_path_operations(commands::CommandTable& table);
void add_autostart_operations(commands::CommandTable& table);
void add_dialog_operations(commands::CommandTable& table);
void add_notification_operations(commands::CommandTable& table);

}  // namespace velmora::bridge::shell_ops
