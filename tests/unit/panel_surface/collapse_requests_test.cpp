// Ctrl+H, Ctrl+M and the application's will-hide notice: folded to the rail while rail docking is
// enabled, the application's own hide and minimise otherwise.
#include "panel/surface/collapse_requests.hpp"
#include "surface_fixture.hpp"
#include "platform/fake/fake_tray.hpp"
#include "tray_menus/app_menus.hpp"
#include "tray_menus/tray.hpp"

namespace velmora::panel::surface::testing {
namespace {

// Adds a second window beside the panel, so tests can tell folding or hiding the panel from hiding
// the whole application. The will-hide notice is connected to the code under test, so
// hide_application on the fake shell runs it.
class CollapseRequestsTest : public SurfaceTest {
 protected:
  CollapseRequestsTest() {
    platform::WindowOptions note;
    note.label = "note-1";
    EXPECT_TRUE(shell_.create_window(note));
    shell_.observe_application_will_hide([this] { on_application_will_hide(app()); });
  }
  // Prepares a signed-in panel and switches docking through ui_or_interaction_blocked. The mode
  // stays a rail mode even when docking is off, so the tests also cover a rail panel that may not
  // fold.
  void rail_docking(bool enabled, DockMode mode = DockMode::Rail) {
    ready(false);
    policy().dock_mode = static_cast<std::uint8_t>(mode);
    policy().ui_or_interaction_blocked = !enabled;
  }
  // Folding is only requested from the page by an event, so the tests count these events instead
  // of looking at the window's frame.
  std::size_t collapse_requests() { return events("request-panel-collapse").size(); }
};

TEST_F(CollapseRequestsTest, HideFoldsARailDockedPanelAndLeavesTheApplicationVisible) {
  rail_docking(true);
  tray_menus::on_dock_menu_action(app(), "mac-collapse");
  EXPECT_EQ(collapse_requests(), 1u);
  EXPECT_TRUE(window().visible);
  // Both windows staying visible shows that the request replaced the application's hide and did
  // not come on top of it.
  EXPECT_TRUE(window("note-1").visible);
}

TEST_F(CollapseRequestsTest, HideOtherwiseHidesTheApplicationWhenTheTrayIsThere) {
  // No tray in this process: nothing is hidden, as there would be no way back.
  rail_docking(false);
  tray_menus::on_dock_menu_action(app(), "mac-collapse");
  EXPECT_TRUE(window().visible);

  platform::fake::FakeTray tray;
  // A copy of the application context that differs only in having a tray, so the second call can
  // hide what the first one had to leave.
  auto with_tray = app();
  with_tray.tray = &tray;
  tray_menus::on_dock_menu_action(with_tray, "mac-collapse");
  // The icon has to be there once the windows are gone, as it is the way back to them.
  EXPECT_TRUE(tray.exists(tray_menus::kTrayId));
  EXPECT_FALSE(window().visible);
  EXPECT_FALSE(window("note-1").visible);
  EXPECT_TRUE(window().can_hide);
  EXPECT_EQ(collapse_requests(), 0u);
}

TEST_F(CollapseRequestsTest, TheWillHideNoticeKeepsARailDockedPanelOnScreen) {
  rail_docking(true, DockMode::LeftRail);
  ASSERT_OK(shell_.hide_application());
  EXPECT_TRUE(window().visible);
  // The notice takes away the main window's permission to hide, so the application's hide passes
  // over it and takes only the note.
  EXPECT_FALSE(window().can_hide);
  EXPECT_FALSE(window("note-1").visible);
  EXPECT_EQ(collapse_requests(), 1u);

  // In a hidden mode the panel hides with the rest.
  ASSERT_OK(shell_.set_can_hide("main", true));
  ASSERT_OK(shell_.show_window("note-1"));
  rail_docking(true, DockMode::RightHidden);
  ASSERT_OK(shell_.hide_application());
  EXPECT_FALSE(window().visible);
  EXPECT_FALSE(window("note-1").visible);
  // Still the one request from the first half, so a hidden mode asks for no fold.
  EXPECT_EQ(collapse_requests(), 1u);
}

// Rail docking matters only when the main window has the focus: a focused note is minimised either
// way, and without a focused window nothing happens.
TEST_F(CollapseRequestsTest, MinimiseActsOnTheFocusedWindow) {
  struct Case {
    const char* focused;
    bool rail_enabled;
    bool main_minimised, note_minimised;
    std::size_t requests;
  } cases[] = {
      {"main", true, false, false, 1},
      {"main", false, true, false, 0},
      {"note-1", true, false, true, 0},
      {nullptr, true, false, false, 0},
  };
  for (const auto& c : cases) {
    // Events pile up across cases, so each case has to start counting from zero.
    shell_.clear_events();
    for (const char* label : {"main", "note-1"}) {
      // Undoes the minimising of the previous case.
      ASSERT_OK(shell_.unminimize_window(label));
      ASSERT_OK(shell_.show_window(label));
    }
    ASSERT_OK(shell_.hide_window("main"));  // drops any focus
    ASSERT_OK(shell_.show_window("main"));
    // The note is hidden and shown after the main window, so neither keeps the focus. The nullptr
    // case depends on this, and the others set the focus themselves afterwards.
    ASSERT_OK(shell_.hide_window("note-1"));
    ASSERT_OK(shell_.show_window("note-1"));
    if (c.focused) {
      ASSERT_OK(shell_.focus_window(c.focused));
    }
    rail_docking(c.rail_enabled);
    tray_menus::on_dock_menu_action(app(), "mac-minimize");
    const std::string which = c.focused ? c.focused : "none";
    EXPECT_EQ(window().minimized, c.main_minimised) << which;
    EXPECT_EQ(window("note-1").minimized, c.note_minimised) << which;
    EXPECT_EQ(collapse_requests(), c.requests) << which;
  }
}

TEST_F(CollapseRequestsTest, OtherMenuItemsAreNotTheirs) {
  rail_docking(true);
  // Sent through the same menu entry point with rail docking on, so only the item's id keeps it
  // from folding the panel.
  tray_menus::on_dock_menu_action(app(), "mac-quit");
  EXPECT_EQ(collapse_requests(), 0u);
}

}  // namespace
}  // namespace velmora::panel::surface::testing
