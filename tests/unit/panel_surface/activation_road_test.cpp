// The activation road on the fake desktop: parked until the page configures the surface, then the
// window restored for its form and the page told {id, loginRequired}; the tray icon shown again
// unless the lifecycle holds it off; a restore overtaken by a reconfiguration hides the window.
#include "app_lifecycle/lifecycle.hpp"
#include "panel/surface/activation.hpp"
#include "panel/surface/main_surface.hpp"
#include "surface_fixture.hpp"

namespace velmora::panel::surface::testing {
namespace {

using nlohmann::json;

// Adds a Lifecycle to the shared states, where the activation code can find it, and replaces the
// tray icon with a counter. The receiving end of the log channel stays here, so tests can read the
// records the Lifecycle sends.
class ActivationRoadTest : public SurfaceTest {
 protected:
  ActivationRoadTest() {
    auto channel = diagnostics::make_log_channel();
    receiver_.emplace(std::move(channel.receiver));
    lifecycle_ = states_.manage(std::make_shared<app_lifecycle::Lifecycle>(std::move(channel.sender)));
    surface_->show_tray_icon = [this] { ++tray_shown_; };
  }
  // Collects the payloads of the activation events. The target is checked on the way, so each test
  // that reads activations also checks that they went to the main window.
  std::vector<json> activations() {
    std::vector<json> out;
    for (auto& e : events(kActivationEvent)) {
      EXPECT_EQ(e.target, "main");
      out.push_back(e.payload);
    }
    return out;
  }
  // Waits for at least this many activations, as they may arrive after the call that caused them.
  // More than that also passes, so tests that need an exact number compare the list afterwards.
  bool activated(std::size_t count) { return eventually([&] { return activations().size() >= count; }); }
  std::vector<std::string> logged(std::size_t count) {
    std::vector<std::string> out;
    // Ends early when receive has nothing to give, so a missing record shows up as a shorter list
    // in the comparison.
    while (out.size() < count) {
      auto record = receiver_->receive();
      if (!record) break;
      out.push_back(record->event);
    }
    return out;
  }

  std::optional<diagnostics::LogReceiver> receiver_;
  std::shared_ptr<app_lifecycle::Lifecycle> lifecycle_;
  std::atomic<int> tray_shown_{0};
};

TEST_F(ActivationRoadTest, AnActivationBeforeTheSurfaceIsConfiguredWaitsForIt) {
  // Hidden first, so that a restore that came too early would be visible.
  ASSERT_OK(shell_.hide_window("main"));
  activate_main_surface(app());
  activate_main_surface(app());
  EXPECT_TRUE(policy().activation_pending);
  // Both calls took an id, although they share one parked activation.
  EXPECT_EQ(lifecycle_->pending_activation_id, 2u);
  // That something does not happen cannot be waited for, so a wrongly sent event gets 50 ms to
  // arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(activations().empty());
  EXPECT_FALSE(window().visible);

  // Configuring the surface releases the parked activation. It takes a new id, so the page sees 3
  // after the parked 1 and 2, and the true passed here comes back as loginRequired.
  configure_account_surface(context(), true);
  ASSERT_TRUE(activated(1));
  EXPECT_EQ(activations(), (std::vector<json>{{{"id", 3}, {"loginRequired", true}}})) << "replayed once, as a new one";
  EXPECT_FALSE(policy().activation_pending);
}

TEST_F(ActivationRoadTest, ASecondLaunchWhileHiddenRestoresTheLoginForm) {
  ready(true);
  ASSERT_OK(hide_main(context(), false));
  activate_main_surface(app());
  ASSERT_TRUE(activated(1));
  EXPECT_EQ(activations()[0], json({{"id", 1}, {"loginRequired", true}}));
  EXPECT_TRUE(window().visible);
  EXPECT_TRUE(window().focused);
  EXPECT_FALSE(policy().hidden_to_dock);
  EXPECT_EQ(tray_shown_, 1);
  // The first record comes from hide_main and the other two from the activation, in the order they
  // were sent.
  EXPECT_EQ(logged(3), (std::vector<std::string>{"window.hide_to_tray", "window.activation_requested",
                                                 "window.native_restore_completed"}));
}

TEST_F(ActivationRoadTest, ASignedInPanelHiddenInAHiddenModeComesBackExpanded) {
  ready(false);
  policy().dock_mode = static_cast<std::uint8_t>(DockMode::LeftHidden);
  ASSERT_OK(hide_main(context(), false));
  activate_main_surface(app());
  ASSERT_TRUE(activated(1));
  EXPECT_EQ(activations()[0], json({{"id", 1}, {"loginRequired", false}}));
  EXPECT_TRUE(window().visible);
  // The left edge of the screen is x 0, so the window is back in full and not folded away.
  EXPECT_EQ(frame().position.x, 0) << "docked expanded at its edge";
  EXPECT_EQ(events("focus-draft").size(), 1u);
}

TEST_F(ActivationRoadTest, TheTrayIconStaysAwayWhileHeldOff) {
  ready(true);
  // The hold-off is a deadline on the Lifecycle's own clock, here a minute ahead. It affects only
  // the tray icon; the activation itself still reaches the page.
  lifecycle_->tray_hold_off_until_ms = lifecycle_->now_ms() + 60'000;
  activate_main_surface(app());
  ASSERT_TRUE(activated(1));
  EXPECT_EQ(tray_shown_, 0);
  lifecycle_->tray_hold_off_until_ms = 1;  // over
  activate_main_surface(app());
  // Waits for the second activation, since the first one already satisfies a count of one.
  ASSERT_TRUE(activated(2));
  EXPECT_EQ(tray_shown_, 1);
}

TEST_F(ActivationRoadTest, WithoutAShownSurfaceTheWindowIsNotRestoredButThePageIsTold) {
  policy().surface_configured = true;  // configured, never shown: ready state 2
  ASSERT_OK(shell_.hide_window("main"));
  // The page is told even though no window appears, so the event is what the test can wait for.
  activate_main_surface(app());
  ASSERT_TRUE(activated(1));
  EXPECT_FALSE(window().visible);
}

TEST_F(ActivationRoadTest, ARestoreOvertakenByAReconfigurationHidesTheWindowAgain) {
  ready(false);
  ASSERT_OK(shell_.hide_window("main"));
  // The page reconfigures the surface while the restore is under way.
  shell_.set_event_sink([this](const platform::fake::EmittedEvent& e) {
    // The restore sends this event on its way, so raising the generation here puts the
    // reconfiguration in the middle of it. The changed generation makes the restore's work out of
    // date.
    if (e.event == "native-window-expanded") policy().surface_generation.fetch_add(1);
  });
  std::expected<bool, std::string> restored;
  ASSERT_OK(shell_.run_on_main([&] { restored = restore_main_window(context()); }));
  // Removed before the checks, so the lambda cannot raise the generation again.
  shell_.set_event_sink(nullptr);
  ASSERT_OK(restored);
  // Being overtaken is an answer, not an error: the call succeeds with false, and the window and
  // surface_shown are put back to hidden.
  EXPECT_FALSE(*restored);
  EXPECT_FALSE(window().visible);
  EXPECT_FALSE(policy().surface_shown);
}

TEST_F(ActivationRoadTest, NothingIsRestoredWhileTheProgramQuits) {
  ready(false);
  ASSERT_OK(shell_.hide_window("main"));
  // The surface is ready and the window hidden, as in an ordinary restore, so this flag alone
  // makes the answer false.
  lifecycle_->exit_in_progress = true;
  std::expected<bool, std::string> restored;
  ASSERT_OK(shell_.run_on_main([&] { restored = restore_main_window(context()); }));
  EXPECT_EQ(restored.value(), false);
  EXPECT_FALSE(window().visible);
}

}  // namespace
}  // namespace velmora::panel::surface::testing
