/*
 * Checks which windows may call plugin operations and which operations they may call. The two
 * questions are tested apart: window_label_granted judges a label, operation_granted judges an
 * operation name of the form "plugin:group|operation". The list from granted_operations is counted
 * in total and by group, and each of its names is put back through operation_granted so that the
 * list and the lookup agree. The remaining tests try chosen names, both granted ones and near
 * misses.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "manifest/manifest.hpp"

namespace velmora::manifest {
namespace {

// Seven labels are matched as whole words and the eighth pattern is the prefix "note-", which also
// accepts an empty rest. Matching is exact about case, spaces and position: "note" lacks the
// hyphen and "xnote-1" has the prefix in the wrong place.
TEST(Capability, WindowLabelsMatchTheEightPatterns) {
  for (std::string_view label : {"main", "settings", "calendar", "export", "quick-add", "todo-editor",
                                 "note-image-preview", "note-", "note-8f3a", "note-x-y"}) {
    EXPECT_TRUE(window_label_granted(label)) << label;
  }
  for (std::string_view label : {"", "Main", "main ", "note", "notes-1", "xnote-1", "settings-2", "preview"}) {
    EXPECT_FALSE(window_label_granted(label)) << label;
  }
}

TEST(Capability, GrantsExactlyTheListedOperationsOfEachGroup) {
  const auto granted = granted_operations();
  // The total equals the sum of the group counts below, so granting or removing an operation means
  // changing two numbers here.
  EXPECT_EQ(granted.size(), 131u);
  std::map<std::string, int> per_group;
  for (std::string_view op : granted) {
    ASSERT_TRUE(op.starts_with("plugin:")) << op;
    const auto bar = op.find('|');
    // Without a bar the length computed in the next statement would be meaningless, so the test
    // stops first.
    ASSERT_NE(bar, std::string_view::npos) << op;
    // The group name lies between the seven characters of "plugin:" and the bar. In
    // "plugin:window|show" the bar is at 13, which gives six characters, "window".
    ++per_group[std::string(op.substr(7, bar - 7))];
    EXPECT_TRUE(operation_granted(op)) << op;
  }
  const std::map<std::string, int> expected = {
      {"app", 8},   {"event", 4}, {"window", 45},    {"webview", 4},   {"menu", 22},        {"tray", 12},
      {"image", 5}, {"path", 8},  {"resources", 1},  {"autostart", 3}, {"dialog", 3},       {"notification", 16},
  };
  // Comparing whole maps also catches a group that is missing or one that was not expected.
  EXPECT_EQ(per_group, expected);
}

TEST(Capability, GrantsTheNamedWindowOperations) {
  for (std::string_view op :
       {"plugin:window|show", "plugin:window|hide", "plugin:window|close", "plugin:window|set_focus",
        "plugin:window|center", "plugin:window|set_size", "plugin:window|set_position", "plugin:window|set_min_size",
        "plugin:window|minimize", "plugin:window|unminimize", "plugin:window|toggle_maximize",
        "plugin:window|set_title", "plugin:window|set_always_on_top", "plugin:window|set_skip_taskbar",
        "plugin:window|start_dragging", "plugin:window|start_resize_dragging", "plugin:window|destroy",
        "plugin:window|inner_size", "plugin:window|outer_position", "plugin:window|is_visible",
        "plugin:window|scale_factor", "plugin:window|title", "plugin:window|available_monitors",
        "plugin:window|cursor_position", "plugin:webview|toggle_devtools", "plugin:event|listen",
        "plugin:event|unlisten", "plugin:app|register_listener", "plugin:app|shell_version"}) {
    EXPECT_TRUE(operation_granted(op)) << op;
  }
}

// Many of these differ from a granted name by little: a trailing space, a capital letter, a
// missing prefix or nothing after the bar. A granted relative does not help either:
// toggle_maximize is allowed and maximize is not.
TEST(Capability, RefusesEverythingElse) {
  for (std::string_view op :
       {"", "plugin:window|set_resizable", "plugin:window|set_max_size", "plugin:window|set_fullscreen",
        "plugin:window|set_decorations", "plugin:window|create", "plugin:window|maximize",
        "plugin:webview|create_webview", "plugin:webview|set_webview_size", "plugin:app|app_hide",
        "plugin:app|set_app_theme", "plugin:global-shortcut|register", "plugin:shell|open", "plugin:fs|read_file",
        "plugin:window|show ", "plugin:Window|show", "window|show", "plugin:event|emit_all", "save_snapshot",
        "plugin:window|", "plugin:"}) {
    EXPECT_FALSE(operation_granted(op)) << op;
  }
}

}  // namespace
}  // namespace velmora::manifest
