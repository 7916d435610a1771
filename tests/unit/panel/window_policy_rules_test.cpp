/*
 * Checks the rules that read a WindowPolicy to decide whether a panel may fold: the deadlines that
 * keep it open, the ready state of its page and the flags that block a collapse. The deadlines are
 * atomic millisecond values, and 0 means that none is set. The rules that depend on time accept
 * the current time as an argument, so the tests can check the exact millisecond at which a
 * deadline ends. Each case starts from a fresh policy, so no hold or flag carries over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "panel/window_policy_rules.hpp"

namespace velmora::panel {
namespace {

using app_state::WindowPolicy;

// The returned temporary is built directly in the caller's variable, so the atomic members need no
// copy or move.
WindowPolicy policy() { return WindowPolicy(true, true, 500); }

// A signed-in panel whose surface is configured and shown.
void sign_in(WindowPolicy& p) {
  p.surface_configured = true;
  p.surface_shown = true;
  p.login_required = false;
}

TEST(WindowPolicyDeadlines, HoldsOnlyEverGrow) {
  // With now at 10000 the holds end at 10500 and 14000. The later one must remain in either order,
  // so a short hold cannot cut a long one.
  for (const auto& order : {std::vector<std::uint64_t>{500, 4000}, std::vector<std::uint64_t>{4000, 500}}) {
    auto p = policy();
    for (const auto ms : order) store_max_deadline_ms(p, ms, 10'000);
    EXPECT_EQ(p.reveal_hold_until.load(), 14'000u);
  }
  auto p = policy();
  // Now is 10 below the largest value and the hold is 100 long. A plain sum would wrap round to
  // 89, a deadline long past, so it stops at the maximum instead.
  store_max_deadline_ms(p, 100, std::numeric_limits<std::uint64_t>::max() - 10);
  EXPECT_EQ(p.reveal_hold_until.load(), std::numeric_limits<std::uint64_t>::max());
}

TEST(WindowPolicyDeadlines, ConcurrentHoldsKeepTheLatest) {
  auto p = policy();
  std::vector<std::jthread> threads;
  for (std::uint64_t t = 0; t < 8; ++t) {
    threads.emplace_back([&p, t] {
      // Together the threads go through 0 to 15999 modulo 9973, so the longest hold, 9972, comes
      // at i = 1246 in thread 4 and shorter ones follow it. With a load and a separate store, one
      // of those could overwrite the maximum; comparing and storing must be one atomic step.
      for (std::uint64_t i = 0; i < 2000; ++i) store_max_deadline_ms(p, (i * 8 + t) % 9973, 1'000);
    });
  }
  // Destroying a jthread joins it, so the load below comes after all the stores.
  threads.clear();
  EXPECT_EQ(p.reveal_hold_until.load(), 1'000u + 9972u);
}

TEST(WindowPolicyDeadlines, HoldAndTransitionWindows) {
  auto p = policy();
  EXPECT_FALSE(reveal_hold_active(p, 0));  // no hold set
  p.collapsed = true;
  // Extending a hold also clears the collapsed flag. The end is exclusive: 1000 + 500 = 1500 is
  // the first moment without a hold.
  extend_reveal_hold(p, 500, 1'000);
  EXPECT_FALSE(p.collapsed.load());
  EXPECT_TRUE(reveal_hold_active(p, 1'499));
  EXPECT_FALSE(reveal_hold_active(p, 1'500));

  EXPECT_FALSE(transition_running(p, 0));
  p.transition_until = 2'000;
  EXPECT_TRUE(transition_running(p, 1'999));
  EXPECT_FALSE(transition_running(p, 2'000));

  // The default clock is the monotonic one the deadlines are stored in.
  auto fresh = policy();
  // A full minute keeps a slow test run from outlasting the hold before it is checked.
  extend_reveal_hold(fresh, 60'000);
  EXPECT_TRUE(reveal_hold_active(fresh));
  EXPECT_LE(monotonic_now_ms(), fresh.reveal_hold_until.load());
}

TEST(WindowPolicyState, ReadyStateAndRailDocking) {
  struct Case {
    const char* what;
    bool configured, shown, login_required, suspended;
    DockMode mode;
    int ready;
    bool rail_docking;
  };
  // State 0 is ready, 1 needs a login and 2 is not configured or not yet shown. Rail docking does
  // not follow from that number: the left rail row has it at state 2, and the suspended row lacks
  // it at state 0.
  const Case cases[] = {
      {"signed in, rail", true, true, false, false, DockMode::Rail, 0, true},
      {"signed in, top rail", true, true, false, false, DockMode::TopRail, 0, true},
      {"signed in, left rail, not yet shown", true, false, false, false, DockMode::LeftRail, 2, true},
      {"signed in, hidden mode", true, true, false, false, DockMode::RightHidden, 0, false},
      {"signed in, page suspended", true, true, false, true, DockMode::Rail, 0, false},
      {"login form", true, true, true, false, DockMode::Rail, 1, false},
      {"not configured", false, true, false, false, DockMode::Rail, 2, false},
  };
  for (const auto& c : cases) {
    auto p = policy();
    p.surface_configured = c.configured;
    p.surface_shown = c.shown;
    p.login_required = c.login_required;
    p.ui_or_interaction_blocked = c.suspended;
    p.dock_mode = static_cast<std::uint8_t>(c.mode);
    EXPECT_EQ(window_policy_ready_state(p), c.ready) << c.what;
    EXPECT_EQ(rail_docking_enabled(&p), c.rail_docking) << c.what;
  }
  EXPECT_FALSE(rail_docking_enabled(nullptr));
}

TEST(WindowPolicyState, WhatBlocksTheCollapse) {
  using Flag = std::atomic<bool> WindowPolicy::*;
  struct Case {
    const char* what;
    std::vector<Flag> flags;
    bool blocked;
  };
  // An open preview without focus lifts the block that the editor or its close grace would set,
  // and giving the preview focus brings the block back. preview_focused counts only together with
  // preview_open, so a focus flag left behind cannot keep the panel open.
  const Case cases[] = {
      {"nothing", {}, false},
      {"modal interaction", {&WindowPolicy::ui_or_interaction_blocked}, true},
      {"avatar picker", {&WindowPolicy::avatar_picker_open}, true},
      {"export running", {&WindowPolicy::export_busy}, true},
      {"editor", {&WindowPolicy::editor_open}, true},
      {"editor behind an unfocused preview", {&WindowPolicy::editor_open, &WindowPolicy::preview_open}, false},
      {"editor and focused preview",
       {&WindowPolicy::editor_open, &WindowPolicy::preview_open, &WindowPolicy::preview_focused},
       true},
      {"settings", {&WindowPolicy::settings_open}, true},
      {"settings hold", {&WindowPolicy::settings_panel_hold}, true},
      {"unfocused preview alone", {&WindowPolicy::preview_open}, false},
      {"focused preview", {&WindowPolicy::preview_open, &WindowPolicy::preview_focused}, true},
      {"export window", {&WindowPolicy::export_open}, true},
      {"editor close grace", {&WindowPolicy::editor_close_grace}, true},
      {"editor close grace behind an unfocused preview",
       {&WindowPolicy::editor_close_grace, &WindowPolicy::preview_open},
       false},
      {"focus without a preview", {&WindowPolicy::preview_focused}, false},
  };
  for (const auto& c : cases) {
    auto p = policy();
    sign_in(p);
    for (const auto flag : c.flags) (p.*flag) = true;
    EXPECT_EQ(collapse_blocked(p, 5'000), c.blocked) << c.what;
  }
  // A hold and a running transition each block the collapse without any flag set, up to the last
  // millisecond before they end: 5000 + 300 = 5300 is already free.
  auto held = policy();
  store_max_deadline_ms(held, 300, 5'000);
  EXPECT_TRUE(collapse_blocked(held, 5'299));
  EXPECT_FALSE(collapse_blocked(held, 5'300));
  auto moving = policy();
  moving.transition_until = 6'000;
  EXPECT_TRUE(collapse_blocked(moving, 5'999));
  EXPECT_FALSE(collapse_blocked(moving, 6'000));
}

}  // namespace
}  // namespace velmora::panel
