/*
 * Takes the main window through its forms: login, startup, after login, focused and hidden. The
 * functions check that the window exists, write the shared policy, then run native steps that stop
 * at the first failure. The prepare functions leave the window hidden and their show counterparts
 * bring it forward later. Code that gives the surface a new form raises surface_generation, which
 * lets a restore running meanwhile notice that it is out of date.
 */
#include "panel/surface/main_surface.hpp"

#include <algorithm>

#include "app_lifecycle/lifecycle.hpp"
#include "panel/surface/activation.hpp"
#include "panel/surface/dock_commands.hpp"
#include "panel/docking/main_thread_call.hpp"
#include "panel/surface/native_status.hpp"
#include "panel/window_policy_rules.hpp"

namespace velmora::panel::surface {
namespace {

constexpr std::string_view kMain = kMainWindowLabel;
constexpr std::string_view kTodoEditor = "todo-editor";
// Stands in for the height when a hidden mode's window cannot be measured on focus.
constexpr double kFallbackPanelHeight = 680;

Done main_exists(const SurfaceContext& context) {
  if (!context.shell().window_exists(kMain)) return std::unexpected(std::string(kMainMissingText));
  return {};
}

// A new surface: whatever was shown for the old one no longer counts.
void reconfigure(app_state::WindowPolicy& policy) {
  policy.surface_shown = false;
  // restore_main_window compares this number before and after its work, so a new surface must
  // change it.
  policy.surface_generation.fetch_add(1);
}

Done on_main_window(Done outcome) { return native(std::move(outcome), kMain); }

// Steps that each may fail; the first failure ends the sequence.
template <class... Steps>
Done in_order(Steps&&... steps) {
  // A default outcome is a success. The comma fold runs from left to right, and once a step has
  // failed the later ones are not called: if the second of four fails, its error is returned and
  // steps three and four do not run. The order of the arguments is therefore the order of the
  // window changes.
  Done outcome;
  ((outcome = outcome ? on_main_window(steps()) : outcome), ...);
  return outcome;
}

// Main-thread body of center_window_on_screen. The window is hidden before it is measured, resized
// and moved, so none of that is seen; a failure on the way leaves it hidden.
Done center_on_main(const SurfaceContext& context, const std::string& label, double width, double height,
                    bool floating, bool show) {
  auto& shell = context.shell();
  if (auto out = native(shell.hide_window(label), label); !out) return out;
  const bool is_main = label == kMain;
  if (is_main) {
    if (auto cleared = context.engine.clear_interactive_region(); !cleared) return cleared;
  }
  auto layout = context.engine.list_screens(label);
  if (!layout) return std::unexpected(layout.error());
  // Starts from the window's own screen, which stays the choice when the cursor lies on no listed
  // screen. The cursor is looked up in the full frames, so a taskbar or menu bar counts too, but
  // the window is placed in the visible part.
  Rect area = layout->screen.visible_frame;
  for (const auto& screen : layout->screens) {
    if (contains(screen.frame, layout->cursor)) {
      area = screen.visible_frame;
      break;
    }
  }
  // The inner max keeps the upper bound from falling below 1, since std::clamp needs ordered
  // bounds. A width of 1200 in an area of 1000 becomes 1000, and an area of width 0 gives 1.
  const double w = std::clamp(width, 1.0, std::max(area.size.width, 1.0));
  const double h = std::clamp(height, 1.0, std::max(area.size.height, 1.0));
  // The main window's level goes through the engine's layer; other windows have theirs set
  // directly.
  if (is_main) {
    if (auto layered = context.engine.apply_window_layer(floating, false); !layered) return layered;
  } else if (auto above = native(shell.set_always_on_top(label, floating), label); !above) {
    return above;
  }
  // Half the free space goes on either side: 400 wide in an area 1440 wide at x = 0 starts at 520.
  const Rect frame = rect(area.position.x + (area.size.width - w) / 2, area.position.y + (area.size.height - h) / 2, w, h);
  if (auto set = native(shell.set_window_frame(label, frame), label); !set) return set;
  if (show) return present_window(shell, label);
  return {};
}

Done reveal_on_main(const SurfaceContext& context) {
  auto& shell = context.shell();
  auto state = native(shell.window_state(kMain), kMain);
  if (!state) return std::unexpected(state.error());
  // A minimised window is brought back before the fade starts. Focus comes last, once the window
  // is shown and lies on a screen.
  if (state->minimized) {
    if (auto restored = on_main_window(shell.unminimize_window(kMain)); !restored) return restored;
  }
  if (auto faded = fade_window(shell, context.surface.fade, kMain, true); !faded) return faded;
  return in_order([&] { return shell.show_window(kMain); }, [&] { return shell.unminimize_window(kMain); },
                  [&] { return context.engine.ensure_window_on_screen(kMain); },
                  [&] { return shell.focus_window(kMain); });
}

// Step 3 of focus: the panel expanded at its edge (hidden modes) or at least as wide as an expanded
// panel (side rails).
Done expand_for_focus(const SurfaceContext& context) {
  auto& policy = context.policy();
  const DockMode mode = dock_mode_of(policy);
  // The minimum is applied again here because show_login_window and show_main_window store their
  // own widths without the check configure_window_policy makes.
  const double width = std::max(policy.expanded_width.load(), app_state::kMinExpandedWidth);
  auto metrics = context.engine.read_widget_metrics(kMain);
  if (is_hidden_mode(mode)) {
    // The minimum expanded width also serves as the lower bound for the height. The docking result
    // is dropped, so focusing goes on even if the panel could not be placed.
    const double height = metrics ? std::max(metrics->height, app_state::kMinExpandedWidth) : kFallbackPanelHeight;
    (void)apply_dock_frame(context, kMain, {true, mode, policy.always_on_top, width, height, true, {}});
    return {};
  }
  // Outside the hidden modes the measured width decides whether to expand, so unreadable metrics
  // end the focus with an error.
  if (!metrics) return std::unexpected(metrics.error());
  // A side rail already at least this wide keeps the frame it has.
  if ((mode == DockMode::Rail || mode == DockMode::LeftRail) && metrics->width < app_state::kMinExpandedWidth) {
    auto docked = apply_dock_frame(context, kMain, {true, mode, policy.always_on_top, width, metrics->height, true, {}});
    if (!docked) return std::unexpected(docked.error());
  }
  (void)context.engine.clear_interactive_region();
  (void)context.engine.ensure_window_on_screen(kMain);
  return {};
}

Done restore_for_state(const SurfaceContext& context, int ready_state) {
  auto& policy = context.policy();
  // State 0 gets the full focus, with expansion, layer and page events. Otherwise the window is
  // just revealed as it is, with the same hold against collapsing.
  if (ready_state == 0) return focus_main_window(context);
  policy.hidden_to_dock = false;
  extend_reveal_hold(policy, kFocusHoldMs, context.engine.now_ms());
  if (auto exists = main_exists(context); !exists) return exists;
  if (auto cleared = context.engine.clear_interactive_region(); !cleared) return cleared;
  return reveal_main_window(context);
}

}  // namespace

void configure_account_surface(const SurfaceContext& context, bool login_required) {
  auto& policy = context.policy();
  reconfigure(policy);
  // A collapsed flag left over from the account panel would keep show_main_after_startup from
  // showing the window.
  if (login_required) policy.collapsed = false;
  policy.login_required = login_required;
  // Must stay last: it opens the surface to activations, and they read the login state stored just
  // above.
  if (take_parked_activation(policy)) activate_main_surface(context.app);
}

Done show_login_window(const SurfaceContext& context) {
  if (auto exists = main_exists(context); !exists) return exists;
  auto& policy = context.policy();
  reconfigure(policy);
  policy.hidden_to_dock = false;
  policy.enabled = false;
  policy.expanded_width = kLoginWidth;
  auto& shell = context.shell();
  // The first centring keeps the window hidden while its taskbar entry and level change. The
  // second measures the screen again, so it follows the cursor if that moved, and then presents
  // the window.
  auto placed = in_order([&] { return context.engine.clear_interactive_region(); },
                         [&] { return shell.hide_window(kMain); },
                         [&] { return center_window_on_screen(context, kMain, kLoginWidth, kLoginHeight, false, false); },
                         [&] { return shell.set_skip_taskbar(kMain, false); },
                         [&] { return shell.set_always_on_top(kMain, false); },
                         [&] { return shell.hide_window(kMain); },
                         [&] { return center_window_on_screen(context, kMain, kLoginWidth, kLoginHeight, false, true); });
  if (!placed) return placed;
  // Set after the whole sequence succeeded; a failed step leaves the surface counted as not shown.
  policy.surface_shown = true;
  return {};
}

Done minimize_login_window(platform::Shell& shell) {
  if (!shell.window_exists(kMain)) return std::unexpected(std::string(kMainMissingText));
  // The taskbar entry comes first, so the minimised window has a place to be restored from.
  return in_order([&] { return shell.set_skip_taskbar(kMain, false); }, [&] { return shell.minimize_window(kMain); });
}

std::expected<bool, std::string> prepare_main_for_startup(const SurfaceContext& context, bool force_reveal) {
  if (auto exists = main_exists(context); !exists) return std::unexpected(exists.error());
  auto& policy = context.policy();
  reconfigure(policy);
  if (force_reveal) policy.hidden_to_dock = false;
  // False means the window was hidden to the tray and stays so. The surface still counts as new,
  // because the generation was raised above.
  if (policy.hidden_to_dock) return false;
  auto& shell = context.shell();
  auto prepared = in_order([&] { return context.engine.clear_interactive_region(); },
                           [&] { return shell.hide_window(kMain); },
                           [&] { return shell.set_skip_taskbar(kMain, true); },
                           [&] { return shell.set_always_on_top(kMain, policy.always_on_top); },
                           [&] { return shell.hide_window(kMain); });
  if (!prepared) return std::unexpected(prepared.error());
  return true;
}

std::expected<bool, std::string> show_main_after_startup(const SurfaceContext& context) {
  if (auto exists = main_exists(context); !exists) return std::unexpected(exists.error());
  auto& policy = context.policy();
  if (policy.hidden_to_dock) return false;
  // A collapsed panel counts as shown although its window stays hidden; false tells the caller
  // that nothing came forward.
  if (policy.collapsed) {
    policy.surface_shown = true;
    return false;
  }
  auto& shell = context.shell();
  if (auto shown = on_main_window(shell.show_window(kMain)); !shown) return std::unexpected(shown.error());
  // Set between showing and focusing: if the focus then fails, the window is on screen all the
  // same.
  policy.surface_shown = true;
  auto focused = in_order([&] { return shell.unminimize_window(kMain); }, [&] { return shell.focus_window(kMain); });
  if (!focused) return std::unexpected(focused.error());
  return true;
}

Done prepare_main_after_login(const SurfaceContext& context, double width, double height) {
  if (auto exists = main_exists(context); !exists) return exists;
  // Checked before the policy is touched, so a rejected size neither changes it nor outdates a
  // running restore.
  if (!valid_dock_size(width, height)) return std::unexpected(std::string(kBadWindowSizeText));
  auto& policy = context.policy();
  reconfigure(policy);
  policy.enabled = false;
  // A smaller width still sizes the window below, but is not remembered as the expanded width.
  if (width >= app_state::kMinExpandedWidth) policy.expanded_width = width;
  auto& shell = context.shell();
  return in_order([&] { return shell.hide_window(kMain); }, [&] { return shell.set_skip_taskbar(kMain, true); },
                  [&] { return center_window_on_screen(context, kMain, width, height, policy.always_on_top, false); });
}

Done show_main_after_login(const SurfaceContext& context) {
  if (auto exists = main_exists(context); !exists) return exists;
  auto& policy = context.policy();
  // Unlike show_main_after_startup, this overrides an earlier hide, so the window appears after a
  // login in either case.
  policy.hidden_to_dock = false;
  auto& shell = context.shell();
  if (auto shown = on_main_window(shell.show_window(kMain)); !shown) return shown;
  policy.surface_shown = true;
  return in_order([&] { return shell.unminimize_window(kMain); }, [&] { return shell.focus_window(kMain); });
}

Done show_main_window(const SurfaceContext& context) {
  if (auto exists = main_exists(context); !exists) return exists;
  auto& policy = context.policy();
  policy.hidden_to_dock = false;
  policy.enabled = false;
  // Stored along with the window's size, so a later focus expands to this width, or to the minimum
  // if that is larger.
  policy.expanded_width = kShownPanelWidth;
  auto& shell = context.shell();
  return in_order([&] { return shell.set_skip_taskbar(kMain, true); }, [&] {
    return center_window_on_screen(context, kMain, kShownPanelWidth, kLoginHeight, policy.always_on_top, true);
  });
}

Done focus_main_window(const SurfaceContext& context) {
  if (auto exists = main_exists(context); !exists) return exists;
  auto& policy = context.policy();
  // Has to precede the expansion: dock_frame_on_main leaves the main window alone while this flag
  // is set.
  policy.hidden_to_dock = false;
  extend_reveal_hold(policy, kFocusHoldMs, context.engine.now_ms());
  auto& shell = context.shell();
  // The page hears of the expansion after the frame was changed, and is asked to focus the draft
  // at the very end, when the window is in front and on its layer.
  auto focused = in_order([&] { return reveal_main_window(context); }, [&] { return expand_for_focus(context); },
                          [&] { return shell.emit_to(kMain, kExpandedEvent, nullptr); },
                          [&] { return context.engine.apply_window_layer(policy.always_on_top, policy.pause_edge_fullscreen); },
                          [&] { return shell.emit_to(kMain, "focus-draft", nullptr); });
  if (!focused) return focused;
  policy.surface_shown = true;
  return {};
}

Done hide_main(const SurfaceContext& context, std::optional<bool> animate) {
  if (auto exists = main_exists(context); !exists) return exists;
  app_lifecycle::log_window_event(context.app, "window.hide_to_tray");
  auto& policy = context.policy();
  auto& shell = context.shell();
  // Set before the window goes, so a docking request arriving during the fade does not move it. A
  // failed hide takes the flag back.
  policy.hidden_to_dock = true;
  // A failure to hide the editor is ignored, and its flags are cleared either way.
  if (shell.window_exists(kTodoEditor)) (void)shell.hide_window(kTodoEditor);
  policy.editor_open = false;
  policy.editor_close_grace = false;
  auto hidden = animate == true ? on_main_window(fade_window(shell, context.surface.fade, kMain, false))
                                : on_main_window(shell.hide_window(kMain));
  if (!hidden) policy.hidden_to_dock = false;
  return hidden;
}

std::expected<bool, std::string> set_desktop_layer(const SurfaceContext& context, bool enabled) {
  if (auto exists = main_exists(context); !exists) return std::unexpected(exists.error());
  auto& policy = context.policy();
  policy.always_on_top = enabled;
  // The choice is kept for a hidden window and takes effect when focus_main_window applies the
  // layer.
  if (policy.hidden_to_dock) return enabled;
  if (auto layered = context.engine.apply_window_layer(enabled, policy.pause_edge_fullscreen); !layered) {
    return std::unexpected(layered.error());
  }
  return enabled;
}

Done center_window_on_screen(const SurfaceContext& context, std::string_view label, double width, double height,
                             bool floating, bool show) {
  // The name is an owned copy, since the call can outlast the caller's label.
  return call_on_main(context.shell(), [context, name = std::string(label), width, height, floating, show] {
    return center_on_main(context, name, width, height, floating, show);
  });
}

Done reveal_main_window(const SurfaceContext& context) {
  if (auto exists = main_exists(context); !exists) return exists;
  context.engine.dock_minimised_seen = false;
  return call_on_main(context.shell(), [context] { return reveal_on_main(context); });
}

std::expected<bool, std::string> restore_main_window(const SurfaceContext& context) {
  if (app_lifecycle::is_shutting_down(context.app)) return false;
  auto& policy = context.policy();
  // Read before the ready state, so a surface change from here on is noticed at the end.
  const std::uint64_t generation = policy.surface_generation.load();
  const int ready_state = window_policy_ready_state(policy);
  if (ready_state == 2) return false;
  if (auto restored = restore_for_state(context, ready_state); !restored) return std::unexpected(restored.error());
  if (auto cleared = context.engine.clear_interactive_region(); !cleared) return std::unexpected(cleared.error());

  auto& shell = context.shell();
  // A restore begun at generation 4 that now finds 5 hides the window it revealed. Raising the
  // number to 6 makes another restore begun at 5 give way as well.
  if (policy.surface_generation.load() != generation) {
    // The page reconfigured the surface meanwhile: this restore is out of date.
    reconfigure(policy);
    (void)shell.hide_window(kMain);
    return false;
  }
  // Success is judged by the window itself, not by the steps having passed; a state that cannot be
  // read counts as incomplete.
  auto state = native(shell.window_state(kMain), kMain);
  if (state && state->visible && !state->minimized) {
    app_lifecycle::log_window_event(context.app, "window.native_restore_completed");
    return true;
  }
  app_lifecycle::log_window_event(context.app, "window.native_restore_incomplete");
  return false;
}

}  // namespace velmora::panel::surface
