// The one capability that grants pages the shell's own operations ("plugin:<group>|<operation>").
// Application commands are not checked here.
#include <algorithm>
#include <array>

#include "manifest/manifest.hpp"

namespace velmora::manifest {
namespace {

constexpr std::array<std::string_view, 7> kExactLabels = {
    "calendar", "export", "main", "note-image-preview", "quick-add", "settings", "todo-editor",
};
// "note-*": every label that begins with "note-" (the note windows and the image preview).
constexpr std::string_view kNotePrefix = "note-";

// Sorted, for binary search.
constexpr auto kGranted = [] {
  std::array<std::string_view, 29> ops = {
      // Application: identity queries.
      "plugin:app|identifier",
      "plugin:app|name",
      "plugin:app|version",
      // Events.
      "plugin:event|emit",
      "plugin:event|emit_to",
      "plugin:event|listen",
      "plugin:event|unlisten",
      // Windows: read-only queries.
      "plugin:window|inner_size",
      "plugin:window|is_visible",
      "plugin:window|outer_position",
      "plugin:window|scale_factor",
      "plugin:window|title",
      // Windows: the granted changes.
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
  };
  std::sort(ops.begin(), ops.end());
  return ops;
}();

}  // namespace

bool window_label_granted(std::string_view label) {
  if (label.starts_with(kNotePrefix)) return true;
  return std::find(kExactLabels.begin(), kExactLabels.end(), label) != kExactLabels.end();
}

bool operation_granted(std::string_view operation) {
  return std::binary_search(kGranted.begin(), kGranted.end(), operation);
}

}  // namespace velmora::manifest
