// The shell's own operations that pages call by name, "plugin:<group>|<operation>": window
// operations on a window by label (the caller's own when no `label` is given), events to pages,
// and the application's identity. They are checked against the application's capability (see
// manifest.hpp) before anything runs: the calling window's label must be granted and so must the
// operation, else the call is refused with "Command <name> not allowed by ACL". A granted
// operation this shell does not implement answers "Command <name> not found".
//
// Runs on the command thread (the shell hands window work to the main thread itself).
// Thread-safe; the table is built once and never changes.
#pragma once

#include <string>
#include <string_view>

#include "commands/command_table.hpp"

namespace velmora::bridge {

inline constexpr std::string_view kShellOperationPrefix = "plugin:";

// True for names of the shell's operations; they never reach the application's table.
bool is_shell_operation(std::string_view name);

// "Command <name> not allowed by ACL"
std::string not_allowed_text(std::string_view name);

// The implemented operations, as a command table (all synchronous).
const commands::CommandTable& shell_operation_table();

// Checks the capability, then runs the operation; replies exactly once.
void run_shell_operation(commands::Invocation&& invocation);

}  // namespace velmora::bridge
