/*
 * Runs the shell's own commands from a separate table, apart from the application's. The name
 * prefix selects them, the manifest's grants decide whether the calling window may use them, and
 * only then does the table dispatch.
 */
#include "bridge/shell_operations.hpp"

#include "bridge/shell_ops/groups.hpp"

#include "manifest/manifest.hpp"

namespace velmora::bridge {
namespace {

commands::CommandTable build_table() {
  commands::CommandTable table;
  shell_ops::add_app_operations(table);
  shell_ops::add_event_operations(table);
  shell_ops::add_window_operations(table);
  shell_ops::add_webview_operations(table);
  shell_ops::add_menu_operations(table);
  shell_ops::add_tray_operations(table);
  shell_ops::add_image_operations(table);
  shell_ops::add_resource_operations(table);
  shell_ops::add_path_operations(table);
  shell_ops::add_autostart_operations(table);
  shell_ops::add_dialog_operations(table);
  shell_ops::add_notification_operations(table);
  return table;
}

}  // namespace

bool is_shell_operation(std::string_view name) { return name.starts_with(kShellOperationPrefix); }

std::string not_allowed_text(std::string_view name) {
  std::string out = "Command ";
  out.append(name).append(" not allowed by ACL");
  return out;
}

// Built on the first call and shared afterwards; C++ guarantees that concurrent first calls build
// it once.
const commands::CommandTable& shell_operation_table() {
  static const commands::CommandTable table = build_table();
  return table;
}

void run_shell_operation(commands::Invocation&& invocation) {
  // The application's one capability decides; nothing of the operation runs when it refuses.
  const bool allowed = invocation.window && manifest::window_label_granted(invocation.window->label) &&
                       manifest::operation_granted(invocation.command);
  if (!allowed) {
    invocation.reply(std::unexpected(not_allowed_text(invocation.command)));
    return;
  }
  // Reached only by granted names, so an ungranted unknown command gets the refusal text and not
  // this one.
  if (!shell_operation_table().dispatch(std::move(invocation))) {
    invocation.reply(std::unexpected(commands::command_not_found_text(invocation.command)));
  }
}

}  // namespace velmora::bridge
