#include <gtest/gtest.h>

#include "manifest/manifest.hpp"

namespace velmora::manifest {
namespace {

TEST(Capability, WindowLabelsMatchTheEightPatterns) {
  for (std::string_view label : {"main", "settings", "calendar", "export", "quick-add", "todo-editor",
                                 "note-image-preview", "note-", "note-8f3a", "note-x-y"}) {
    EXPECT_TRUE(window_label_granted(label)) << label;
  }
  for (std::string_view label : {"", "Main", "main ", "note", "notes-1", "xnote-1", "settings-2", "preview"}) {
    EXPECT_FALSE(window_label_granted(label)) << label;
  }
}

TEST(Capability, GrantsTheListedShellOperationsOnly) {
  for (std::string_view op :
       {"plugin:window|show", "plugin:window|hide", "plugin:window|close", "plugin:window|set_focus",
        "plugin:window|center", "plugin:window|set_size", "plugin:window|set_position", "plugin:window|set_min_size",
        "plugin:window|minimize", "plugin:window|unminimize", "plugin:window|toggle_maximize",
        "plugin:window|set_title", "plugin:window|set_always_on_top", "plugin:window|set_skip_taskbar",
        "plugin:window|start_dragging", "plugin:window|start_resize_dragging", "plugin:window|destroy",
        "plugin:window|inner_size", "plugin:window|outer_position", "plugin:window|is_visible",
        "plugin:window|scale_factor", "plugin:window|title", "plugin:event|emit", "plugin:event|emit_to",
        "plugin:event|listen", "plugin:event|unlisten", "plugin:app|name", "plugin:app|version",
        "plugin:app|identifier"}) {
    EXPECT_TRUE(operation_granted(op)) << op;
  }
  for (std::string_view op :
       {"", "plugin:window|set_resizable", "plugin:window|set_max_size", "plugin:global-shortcut|register",
        "plugin:window|show ", "plugin:Window|show", "window|show", "plugin:event|emit_all", "save_snapshot",
        "plugin:app|set_app_theme"}) {
    EXPECT_FALSE(operation_granted(op)) << op;
  }
}

}  // namespace
}  // namespace velmora::manifest
