/*
 * Checks how activation requests, shutdown flags and window events behave with and without a
 * managed Lifecycle. Activating the main surface takes an id from the Lifecycle, queues a log
 * record and emits an event to the page, while the test holds the other end of the queue and reads
 * the records itself. Without a Lifecycle the calls still work, in a reduced form.
 */
#include "app_lifecycle/lifecycle.hpp"
#include "panel/surface/activation.hpp"
#include "setup_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::app::testing {
namespace {

using app_lifecycle::Lifecycle;
using nlohmann::json;

class LifecycleTest : public SetupTest {
 protected:
  // A Lifecycle whose log queue the test reads itself.
  std::shared_ptr<Lifecycle> manage_lifecycle() {
    // The sender goes to the Lifecycle and the receiver stays with the fixture, so records wait
    // here until a test takes them.
    auto channel = diagnostics::make_log_channel();
    receiver_.emplace(std::move(channel.receiver));
    return states_->manage(std::make_shared<Lifecycle>(std::move(channel.sender)));
  }
  std::vector<platform::fake::EmittedEvent> activations() {
    std::vector<platform::fake::EmittedEvent> out;
    for (auto& e : shell_->events()) {
      if (e.event == "request-surface-activation") out.push_back(e);
    }
    return out;
  }
  // Without the panel's states the activation is only sent to the page, at once.
  void activate() { panel::surface::activate_main_surface(handle()); }
  std::optional<diagnostics::LogReceiver> receiver_;
};

TEST_F(LifecycleTest, ActivationHandsOutIdsAndStartsTheClockOnlyForTheFirstPending) {
  auto lifecycle = manage_lifecycle();

  activate();
  EXPECT_EQ(lifecycle->pending_activation_id.load(), 1u);
  EXPECT_NE(lifecycle->activation_requested_at_ms.load(), 0u);

  // A recognisable value is planted in the clock, so the next two activations show whether they
  // touch it.
  lifecycle->activation_requested_at_ms = 987654321;
  activate();
  EXPECT_EQ(lifecycle->pending_activation_id.load(), 2u);
  EXPECT_EQ(lifecycle->activation_requested_at_ms.load(), 987654321u);  // one was already pending

  // Zero means nothing is pending. The next id is 3 and not 1, so ids are counted apart from the
  // pending field, and the clock starts anew.
  lifecycle->pending_activation_id = 0;  // acknowledged
  activate();
  EXPECT_EQ(lifecycle->pending_activation_id.load(), 3u);
  EXPECT_NE(lifecycle->activation_requested_at_ms.load(), 987654321u);

  for (std::uint64_t id = 1; id <= 3; ++id) {
    auto record = receiver_->receive();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->event, "window.activation_requested");
    EXPECT_EQ(record->context, json({{"id", id}}));
  }
  const auto events = activations();
  ASSERT_EQ(events.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].target, "main");
    EXPECT_EQ(events[i].payload, json({{"id", i + 1}, {"loginRequired", true}}));
  }
}

TEST_F(LifecycleTest, ActivationWithoutLifecycleHasIdZero) {
  // The page is still told, and id 0 cannot clash with a Lifecycle's ids, which start at 1.
  activate();
  const auto events = activations();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, json({{"id", 0}, {"loginRequired", true}}));
}

TEST_F(LifecycleTest, ActivationIgnoresShellFailures) {
  auto lifecycle = manage_lifecycle();
  // A failed emit does not undo the request: the id stays pending.
  shell_->fail("emit_to", "boom");
  activate();
  EXPECT_EQ(lifecycle->pending_activation_id.load(), 1u);
}

TEST_F(LifecycleTest, ShuttingDownFollowsEitherFlag) {
  EXPECT_FALSE(app_lifecycle::is_shutting_down(handle()));  // no Lifecycle
  auto lifecycle = manage_lifecycle();
  struct Case {
    // The full truth table of an or: either flag alone is enough.
    bool exit_in_progress, shutting_down, expected;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const auto& c : cases) {
    lifecycle->exit_in_progress = c.exit_in_progress;
    lifecycle->shutting_down = c.shutting_down;
    EXPECT_EQ(app_lifecycle::is_shutting_down(handle()), c.expected);
  }
}

TEST_F(LifecycleTest, WindowEventsGoThroughTheQueueOnlyWithALifecycle) {
  app_lifecycle::log_window_event(handle(), "window.hide_to_tray");  // nothing to do, no crash
  manage_lifecycle();
  app_lifecycle::log_window_event(handle(), "window.native_restore_completed");
  auto record = receiver_->receive();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->event, "window.native_restore_completed");
  // An event without details carries an empty object, not null.
  EXPECT_EQ(record->context, json::object());
}

}  // namespace
}  // namespace velmora::app::testing
