/*
 * Runs place_auxiliary_window against a fake shell and checks the window state or error text it
 * leaves. The fixture sets up two monitors and opens hidden windows by label; the tests then place
 * a second window relative to the panel "main". They cover a panel on the second display, a panel
 * on no display, and failures to find a display, find the window or move it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_shell.hpp"
#include "secondary_windows/placement.hpp"

namespace velmora::secondary_windows {
namespace {

using platform::Monitor;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::WindowOptions;

Monitor display(Rect frame, Rect work_area, bool primary) {
  Monitor m;
  m.frame = frame;
  m.work_area = work_area;
  m.primary = primary;
  return m;
}

class PlaceAuxiliaryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The work areas differ from the frames, so results show which was used: the first display
    // loses 40 at the bottom, the second 24 at the top.
    shell.set_monitors({display({{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1040}}, true),
                        display({{1920, 0}, {1280, 1024}}, {{1920, 24}, {1280, 1000}}, false)});
  }
  // A failed ASSERT_TRUE returns only from this helper; the calling test carries on without the
  // window.
  void open(std::string label, Point position, Size size) {
    WindowOptions options;
    options.label = std::move(label);
    options.position = position;
    options.size = size;
    options.visible = false;
    ASSERT_TRUE(shell.create_window(options));
  }

  platform::fake::FakeShell shell;
};

TEST_F(PlaceAuxiliaryWindow, AppliesLimitsSizeAndPositionOnThePanelsDisplay) {
  open("main", {2840, 24}, {360, 1000});
  open("todo-editor", {0, 0}, {1000, 1000});
  ASSERT_TRUE(place_auxiliary_window(shell, "main", "todo-editor", kTodoEditorLimits, kTodoEditorGap));
  const auto editor = *shell.window("todo-editor");
  // 1000x1000 is cut to the 720x860 maximum, and x is 2840 - 720 = 2120, so the editor touches the
  // panel's left edge.
  EXPECT_EQ(editor.size, (Size{720, 860}));
  EXPECT_EQ(editor.position, (Point{2120, 24}));
  EXPECT_EQ(editor.options.min_size, (Size{420, 520}));
  EXPECT_EQ(editor.options.max_size, (Size{720, 860}));
  EXPECT_FALSE(editor.visible);
}

TEST_F(PlaceAuxiliaryWindow, UsesThePrimaryDisplayWhenThePanelIsOnNone) {
  // This panel lies outside both displays; the far corner left for a 480x680 window is (1920 -
  // 480, 1040 - 680) = (1440, 360).
  open("main", {5000, 5000}, {360, 1000});
  open("export", {0, 0}, {480, 680});
  ASSERT_TRUE(place_auxiliary_window(shell, "main", "export", kExportLimits, kExportGap));
  // Held inside the primary work area, on the right of where the panel would be.
  EXPECT_EQ(shell.window("export")->position, (Point{1440, 360}));
}

TEST_F(PlaceAuxiliaryWindow, RefusesWithTheDisplayTextOrTheLabelledReason) {
  open("main", {5000, 5000}, {360, 1000});
  shell.set_monitors({display({{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1040}}, false)});
  auto no_display = place_auxiliary_window(shell, "main", "todo-editor", kTodoEditorLimits, 0);
  ASSERT_FALSE(no_display);
  EXPECT_EQ(no_display.error(), "无法获取目标显示器的可用区域");

  SetUp();
  auto no_target = place_auxiliary_window(shell, "main", "todo-editor", kTodoEditorLimits, 0);
  ASSERT_FALSE(no_target);
  EXPECT_EQ(no_target.error(), "todo-editor窗口定位失败：窗口不存在：todo-editor");

  open("todo-editor", {0, 0}, {500, 650});
  shell.fail("set_window_position", "移动失败");
  auto not_moved = place_auxiliary_window(shell, "main", "todo-editor", kTodoEditorLimits, 0);
  ASSERT_FALSE(not_moved);
  EXPECT_EQ(not_moved.error(), "todo-editor窗口定位失败：移动失败");
  // What was applied before the failure stays applied.
  EXPECT_EQ(shell.window("todo-editor")->options.max_size, (Size{720, 860}));
}

}  // namespace
}  // namespace velmora::secondary_windows
