// The one capability that grants pages the shell's own operations ("plugin:<group>|<operation>").
// Application commands are not checked here.
#include <algorithm>
#include <array>

#include "manifest/manifest.hpp"

namespace velmora::manifest {
namespace {

// These labels must match whole, case included. "note-image-preview" also passes through
// kNotePrefix, so taking it out of this list alone would not withdraw its grant.
constexpr std::array<std::string_view, 7> kExactLabels = {
    "calendar", "export", "main", "note-image-preview", "quick-add", "settings", "todo-editor",
};
// "note-*": every label that begins with "note-" (the note windows and the image preview).
constexpr std::string_view kNotePrefix = "note-";

// Sorted at compile time, for binary search.
constexpr auto kGranted = [] {
  // The array's length comes from the manifest header, so adding or removing a name here means
  // changing kGrantedOperationCount too. One name too many does not compile; one too few leaves an
  // empty string_view at the end, which the first static_assert below catches. Names may be listed
  // in any order, because the sort follows. The group figures in the headings add up to the
  // constant: 8 + 4 + 28 + 17 + 4 + 22 + 12 + 14 + 3 + 3 + 16 = 131.
  std::array<std::string_view, kGrantedOperationCount> ops = {
      // Application (8).
      "plugin:app|bundle_type",
      "plugin:app|identifier",
      "plugin:app|name",
      "plugin:app|register_listener",
      "plugin:app|remove_listener",
      "plugin:app|shell_version",
      "plugin:app|supports_multiple_windows",
      "plugin:app|version",
      // Events (4).
      "plugin:event|emit",
      "plugin:event|emit_to",
      "plugin:event|listen",
      "plugin:event|unlisten",
      // Windows: read-only queries (28).
      "plugin:window|available_monitors",
      "plugin:window|current_monitor",
      "plugin:window|cursor_position",
      "plugin:window|get_all_windows",
      "plugin:window|inner_position",
      "plugin:window|inner_size",
      "plugin:window|is_always_on_top",
      "plugin:window|is_closable",
      "plugin:window|is_decorated",
      "plugin:window|is_enabled",
      "plugin:window|is_focused",
      "plugin:window|is_fullscreen",
      "plugin:window|is_maximizable",
      "plugin:window|is_maximized",
      "plugin:window|is_minimizable",
      "plugin:window|is_minimized",
      "plugin:window|is_resizable",
      "plugin:window|is_skip_taskbar",
      "plugin:window|is_transparent",
      "plugin:window|is_visible",
      "plugin:window|is_visible_on_all_workspaces",
      "plugin:window|monitor_from_point",
      "plugin:window|outer_position",
      "plugin:window|outer_size",
      "plugin:window|primary_monitor",
      "plugin:window|scale_factor",
      "plugin:window|theme",
      "plugin:window|title",
      // Windows: the granted changes (17).
      "plugin:window|center",
      "plugin:window|close",
      "plugin:window|destroy",
      "plugin:window|hide",
      "plugin:window|minimize",
      "plugin:window|set_always_on_top",
      "plugin:window|set_focus",
      "plugin:window|set_min_size",
      "plugin:window|set_position",
      "plugin:window|set_size",
      "plugin:window|set_skip_taskbar",
      "plugin:window|set_title",
      "plugin:window|show",
      "plugin:window|start_dragging",
      "plugin:window|start_resize_dragging",
      "plugin:window|toggle_maximize",
      "plugin:window|unminimize",
      // Web views (4).
      "plugin:webview|get_all_webviews",
      "plugin:webview|toggle_devtools",
      "plugin:webview|webview_position",
      "plugin:webview|webview_size",
      // Menus (22).
      "plugin:menu|append",
      "plugin:menu|create_default",
      "plugin:menu|get",
      "plugin:menu|insert",
      "plugin:menu|is_checked",
      "plugin:menu|is_enabled",
      "plugin:menu|items",
      "plugin:menu|new",
      "plugin:menu|popup",
      "plugin:menu|prepend",
      "plugin:menu|remove",
      "plugin:menu|remove_at",
      "plugin:menu|set_accelerator",
      "plugin:menu|set_as_app_menu",
      "plugin:menu|set_as_help_menu",
      "plugin:menu|set_as_window_menu",
      "plugin:menu|set_as_windows_menu",
      "plugin:menu|set_checked",
      "plugin:menu|set_enabled",
      "plugin:menu|set_icon",
      "plugin:menu|set_text",
      "plugin:menu|text",
      // Tray (12).
      "plugin:tray|get_by_id",
      "plugin:tray|new",
      "plugin:tray|remove_by_id",
      "plugin:tray|set_icon",
      "plugin:tray|set_icon_as_template",
      "plugin:tray|set_menu",
      "plugin:tray|set_show_menu_on_left_click",
      "plugin:tray|set_temp_dir_path",
      "plugin:tray|set_title",
      "plugin:tray|set_tooltip",
      "plugin:tray|set_visible",
      "plugin:tray|set_visible_on_all_workspaces",
      // Images (5), paths (8), resources (1).
      "plugin:image|from_bytes",
      "plugin:image|from_path",
      "plugin:image|new",
      "plugin:image|rgba",
      "plugin:image|size",
      "plugin:path|basename",
      "plugin:path|dirname",
      "plugin:path|extname",
      "plugin:path|is_absolute",
      "plugin:path|join",
      "plugin:path|normalize",
      "plugin:path|resolve",
      "plugin:path|resolve_directory",
      "plugin:resources|close",
      // Launch at login (3).
      "plugin:autostart|disable",
      "plugin:autostart|enable",
      "plugin:autostart|is_enabled",
      // Dialogs (3).
      "plugin:dialog|message",
      "plugin:dialog|open",
      "plugin:dialog|save",
      // Notifications (16).
      "plugin:notification|batch",
      "plugin:notification|cancel",
      "plugin:notification|cancel_all",
      "plugin:notification|check_permissions",
      "plugin:notification|create_channel",
      "plugin:notification|delete_channel",
      "plugin:notification|get_active",
      "plugin:notification|get_pending",
      "plugin:notification|is_permission_granted",
      "plugin:notification|list_channels",
      "plugin:notification|notify",
      "plugin:notification|register_action_types",
      "plugin:notification|remove_active",
      "plugin:notification|remove_all_active",
      "plugin:notification|request_permission",
      "plugin:notification|show",
  };
  // Plain byte order over the whole name, the same order std::binary_search assumes in
  // operation_granted; without it a lookup could miss a name that is listed. The eight
  // "plugin:app|" names come first and "plugin:autostart|disable" ninth, although autostart stands
  // near the end of the list above.
  std::sort(ops.begin(), ops.end());
  // The lambda runs during compilation, so kGranted is a constant that needs no set-up at start-up
  // and no lock between threads.
  return ops;
}();

// A single missing name leaves one empty entry without a twin, which the duplicate check below
// would not notice.
static_assert(std::none_of(kGranted.begin(), kGranted.end(), [](std::string_view op) { return op.empty(); }),
              "fewer operations listed than granted");
// Comparing neighbours is enough because the sort has put equal names side by side. A name written
// twice in place of another keeps the count at 131, so the length alone would not show it.
static_assert(std::adjacent_find(kGranted.begin(), kGranted.end()) == kGranted.end(),
              "an operation is granted twice");

}  // namespace

// Answers for the label only. Neither this function nor operation_granted calls the other, so a
// caller that needs both answers has to ask both.
bool window_label_granted(std::string_view label) {
  // "note-" and "note-7" pass here; "note" and "notes" go on to the exact list, which refuses
  // them.
  if (label.starts_with(kNotePrefix)) return true;
  return std::find(kExactLabels.begin(), kExactLabels.end(), label) != kExactLabels.end();
}

// The name must be complete, prefix included: "plugin:window|show" is granted, "window|show" and
// an empty name are not. Halving 131 entries takes about eight comparisons.
bool operation_granted(std::string_view operation) {
  return std::binary_search(kGranted.begin(), kGranted.end(), operation);
}

// The span views the constant array itself, so it stays valid for the whole run.
std::span<const std::string_view> granted_operations() { return kGranted; }

}  // namespace velmora::manifest
