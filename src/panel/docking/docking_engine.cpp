/*
 * Samples the window, the screens and the pointer, and from them moves, folds, hides or reveals
 * the main panel. A poll thread wakes at intervals and has each docking step run on the main
 * thread; commands reach the same window through the other methods, which go to the main thread
 * too. Shared state is the policy's flags, the sessions, the region and the frame wait, each read
 * afresh in a step. A step works in a fixed order: taskbar return, window traits, resize,
 * click-through, drag, layer, full-screen pause, then hiding or revealing. An earlier stage that
 * applies ends the step, so the panel cannot fold in the middle of a drag.
 */
#include "panel/docking/docking_engine.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "panel/docking/dock_frame_wait.hpp"
#include "panel/docking/docking_diagnostics.hpp"
#include "panel/docking/docking_poll.hpp"
#include "panel/docking/hidden_mode_step.hpp"
#include "panel/docking/main_thread_call.hpp"
#include "panel/geometry/panel_frame.hpp"
#include "panel/window_policy_rules.hpp"
#include "platform/shell.hpp"

namespace velmora::panel {
namespace {

// Longer than the ordinary reveal hold, because the page is asked to activate its surface when the
// window comes back.
constexpr std::uint64_t kReturnFromTaskbarHoldMs = 4000;
constexpr std::uint64_t kRevealHoldMs = 500;
// How far from its screen's visible top a top rail may sit and still fold.
constexpr double kTopEdgeTolerance = 2;
// A collapsed rail is no wider than its rail width plus this.
constexpr double kRailWidthTolerance = 0.5;

using Unexpected = std::unexpected<std::string>;

// The input shape that makes the window ignore the mouse, or take it everywhere.
std::optional<std::vector<Rect>> input_shape(bool takes_clicks) {
  // No value means the whole window takes the mouse; an empty list means no part of it does. The
  // two must not be swapped or merged.
  if (takes_clicks) return std::nullopt;
  return std::vector<Rect>{};
}

}  // namespace

// Three locks for three separate concerns. A step takes frame_wait_mutex while it holds
// poll_mutex, so code holding frame_wait_mutex must not start a step.
struct DockingEngine::Internals {
  // The heading prediction's last sample; the lock is held for a whole step.
  std::mutex poll_mutex;
  // Emptied when a step stops early because the panel is hidden to the taskbar, not ready or
  // paused, so that a later heading is not worked out from a stale position.
  std::optional<PointerSample> sample;

  // Held just long enough to store or compare a frame, so a dock command does not have to wait for
  // a running step.
  std::mutex frame_wait_mutex;
  std::optional<DockFrameWait> frame_wait;

  // Guards `stopping` and the thread handle, and is the mutex that `wake` waits on.
  std::mutex thread_mutex;
  std::condition_variable wake;
  // Set once and not reset: a stopped engine cannot be started again.
  bool stopping = false;
  std::thread thread;
};

DockingEngine::DockingEngine(platform::Shell& shell, std::shared_ptr<app_state::WindowPolicy> policy,
                             DiagnosticsLog log, const lib::MonotonicClock& clock)
    : shell_(shell), policy_(std::move(policy)), log_(std::move(log)), clock_(clock),
      internals_(std::make_unique<Internals>()) {}

// The poll thread uses this object, so it has to end before the members go.
DockingEngine::~DockingEngine() { stop(); }

std::uint64_t DockingEngine::now_ms() const {
  const auto since = clock_.now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// A poll thread that ended by itself is still joinable, so a later call does not start a second
// one. The new thread cannot get past its first lock until the handle has been stored and this
// lock released.
void DockingEngine::start() {
  std::lock_guard lock(internals_->thread_mutex);
  if (internals_->thread.joinable() || internals_->stopping) return;
  try {
    internals_->thread = std::thread([this] {
      DockingPoll poll(*this);
      while (true) {
        {
          std::unique_lock wait_lock(internals_->thread_mutex);
          // The wait comes before the round, so the first step runs one period after the start.
          // The period is asked for again each time, which lets a drag speed up the polling. The
          // lock is released before the round, so `stop` can set its flag while a step runs.
          internals_->wake.wait_for(wait_lock, poll.period(), [this] { return internals_->stopping; });
          if (internals_->stopping) return;
        }
        if (!poll.round()) return;
      }
    });
  } catch (const std::system_error&) {
    // Without the poll thread the panel simply stays as the page puts it.
  }
}

void DockingEngine::stop() {
  std::thread thread;
  {
    std::lock_guard lock(internals_->thread_mutex);
    internals_->stopping = true;
    // The handle is taken out under the lock but joined outside it: the poll thread needs this
    // mutex to see `stopping`, and joining with it held would deadlock. A second call finds an
    // empty handle and does nothing more.
    thread = std::move(internals_->thread);
  }
  internals_->wake.notify_all();
  // A thread cannot join itself, so a stop that comes from the poll thread detaches it instead.
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  if (thread.joinable()) thread.detach();
}

// Asks for monitors, window frame and pointer in turn and passes on the first failure. It does not
// switch threads itself; the callers here are already in a main-thread body.
std::expected<ScreenLayout, std::string> DockingEngine::list_screens(std::string_view label) const {
  auto monitors = shell_.monitors();
  if (!monitors) return Unexpected(std::move(monitors.error()));
  if (monitors->empty()) return Unexpected(kNoScreenText);
  auto frame = shell_.window_frame(label);
  if (!frame) return Unexpected(std::move(frame.error()));
  auto pointer = shell_.pointer_state();
  if (!pointer) return Unexpected(std::move(pointer.error()));

  ScreenLayout layout;
  layout.screens.reserve(monitors->size());
  for (const auto& monitor : *monitors) {
    // A reported scale below 1 counts as 1, while 1.25 stays as it is.
    layout.screens.push_back({monitor.frame, monitor.work_area, std::max(monitor.scale_factor, 1.0)});
  }
  layout.window_frame = *frame;
  // The list is known not to be empty here, so index 0 is a valid fallback for a window that
  // matches no screen.
  layout.screen = layout.screens[window_screen_index(layout.screens, *frame).value_or(0)];
  layout.cursor = pointer->position;
  layout.buttons = pointer->buttons;
  return layout;
}

std::expected<WidgetMetrics, std::string> DockingEngine::read_widget_metrics(std::string_view label) const {
  // The label is copied into the closure, so the body does not depend on text owned by the
  // caller's thread.
  return call_on_main(shell_, [this, label = std::string(label)]() -> std::expected<WidgetMetrics, std::string> {
    auto layout = list_screens(label);
    if (!layout) return Unexpected(std::move(layout.error()));
    const auto current_region = label == kMainWindowLabel ? region.get() : std::nullopt;
    return compute_widget_metrics(layout->window_frame, layout->screen, layout->cursor, layout->buttons,
                                  current_region);
  });
}

std::expected<void, std::string> DockingEngine::apply_window_layer(bool on_top, bool pause_fullscreen) {
  // Runs in each step of a ready panel, so every property is compared with the current state first
  // and the shell is asked only for real changes.
  return call_on_main(shell_, [this, on_top, pause_fullscreen]() -> std::expected<void, std::string> {
    auto state = shell_.layer_state(kMainWindowLabel);
    if (!state) return Unexpected(std::move(state.error()));
    // A rail whose panel is folded away floats, or windows raised over it would swallow it.
    const bool floating = on_top || region.hides_panel();
    const auto level = floating ? platform::WindowLevel::floating : platform::WindowLevel::normal;
    if (state->level != level) {
      if (auto set = shell_.set_window_level(kMainWindowLabel, level); !set) return set;
    }
    // X11 has no counterpart of showing beside another application's full-screen window; the
    // panel stays on every workspace and out of the pagers either way.
    (void)pause_fullscreen;
    if (!state->on_all_workspaces) {
      if (auto set = shell_.set_on_all_workspaces(kMainWindowLabel, true); !set) return set;
    }
    if (!state->skip_pager) {
      if (auto set = shell_.set_skip_pager(kMainWindowLabel, true); !set) return set;
    }
    return {};
  });
}

std::expected<void, std::string> DockingEngine::ensure_window_on_screen(std::string_view label) {
  return call_on_main(shell_, [this, label = std::string(label)]() -> std::expected<void, std::string> {
    if (label == kMainWindowLabel && policy_->hidden_to_dock.load()) return {};
    auto state = shell_.layer_state(label);
    if (!state) return Unexpected(std::move(state.error()));
    // Restored before the layout is read, so that the check below sees the frame of a restored
    // window.
    if (state->minimized) {
      if (auto shown = shell_.unminimize_window(label); !shown) return shown;
    }
    auto layout = list_screens(label);
    if (!layout) return Unexpected(std::move(layout.error()));
    // Only a window off every screen gets a new frame. It keeps its size and is placed as an
    // expanded `Rail` panel in the visible area, whatever the current dock mode is.
    if (window_off_screen(layout->screens, layout->window_frame)) {
      PanelFrameRequest request;
      request.area = layout->screen.visible_frame;
      request.mode = DockMode::Rail;
      request.expanded = true;
      request.origin = layout->window_frame.position;
      request.height_limit = layout->screen.frame.size.height;
      request.size = layout->window_frame.size;
      request.scale = scale.ui_scale();
      if (auto set = shell_.set_window_frame(label, rail_panel_geometry(request)); !set) return set;
    }
    return shell_.order_front(label);
  });
}

std::expected<void, std::string> DockingEngine::clear_interactive_region() {
  return call_on_main(shell_, [this]() -> std::expected<void, std::string> {
    // Both changes belong in one main-thread body: a step between them could set the input shape
    // from the old region again.
    region.clear();
    return shell_.set_input_shape(kMainWindowLabel, std::nullopt);
  });
}

void DockingEngine::await_dock_frame(const Rect& frame) {
  std::lock_guard lock(internals_->frame_wait_mutex);
  // A new dock replaces an earlier wait. Asked at 10000 ms, the wait is over from 12000 ms on.
  internals_->frame_wait = DockFrameWait{frame, now_ms() + kDockFrameWaitMs};
}

bool DockingEngine::awaiting_dock_frame(const Rect& reported) const {
  std::lock_guard lock(internals_->frame_wait_mutex);
  // The namespace is spelled out because the member of the same name would hide the free function.
  // A match does not erase the wait; it ends for good at its deadline.
  return panel::awaiting_dock_frame(internals_->frame_wait, reported, now_ms());
}

std::expected<bool, std::string> DockingEngine::collapse_to_rail(bool enabled, DockMode mode, bool always_on_top) {
  // These tests need no window, so they are made before the trip to the main thread. False means
  // nothing to do; errors are kept for a missing window or a failed shell call.
  if (!enabled || !is_rail_mode(mode) || sessions.interaction_in_progress()) return false;
  return call_on_main(shell_, [this, mode, always_on_top]() -> std::expected<bool, std::string> {
    auto& policy = *policy_;
    if (!shell_.window_exists(kMainWindowLabel)) return Unexpected(kWindowGoneText);
    // Tested inside the main-thread body, since the policy may have changed while the call was
    // waiting.
    if (collapse_blocked(policy, now_ms()) || policy.hidden_to_dock.load()) return false;
    auto layout = list_screens(kMainWindowLabel);
    if (!layout) return Unexpected(std::move(layout.error()));
    const Rect& window = layout->window_frame;
    if (awaiting_dock_frame(window)) return false;
    const Rect& visible = layout->screen.visible_frame;
    const auto metrics =
        compute_widget_metrics(window, layout->screen, layout->cursor, layout->buttons, region.get());
    const bool busy = metrics.cursor_inside || metrics.any_button_down;
    const double ui_scale = scale.ui_scale();

    // A top rail keeps its window frame and folds only the region. With the visible top at y 24, a
    // window at 25 may fold and one at 27 may not.
    if (mode == DockMode::TopRail) {
      if (busy || std::abs(window.position.y - visible.position.y) > kTopEdgeTolerance) return false;
      return region.fold_to_top_strip(window.size.width, ui_scale);
    }
    if (busy) return false;
    // Already narrow enough means already collapsed: with a collapsed width of 48, a window of
    // 48.5 is left alone and one of 49 goes on. This keeps later rounds from reporting the same
    // fold again.
    if (window.size.width <= collapsed_rail_width(ui_scale, scale.side_rail()) + kRailWidthTolerance) return false;
    // `Rail` belongs to the right edge and `LeftRail` to the left; the top rail has returned
    // above.
    const bool at_edge = mode == DockMode::Rail ? metrics.near_right_edge : metrics.near_left_edge;
    if (!at_edge) return false;
    if (auto layered = apply_window_layer(always_on_top, policy.pause_edge_fullscreen.load()); !layered) {
      return Unexpected(std::move(layered.error()));
    }
    PanelFrameRequest request;
    request.area = visible;
    request.mode = mode;
    request.expanded = false;
    request.rail_width = scale.side_rail();
    request.origin = window.position;
    request.height_limit = layout->screen.frame.size.height;
    request.size = window.size;
    request.scale = ui_scale;
    if (auto set = shell_.set_window_frame(kMainWindowLabel, rail_panel_geometry(request)); !set) {
      return Unexpected(std::move(set.error()));
    }
    return true;
  });
}

// Must be called on the main thread; unlike the other operations it does not move itself there,
// but answers with an error. An error ends the step at that point, and changes already made stay.
std::expected<StepOutcome, std::string> DockingEngine::docking_step(const StepContext& context) {
  if (!shell_.on_main_thread()) return Unexpected(kNotOnMainThreadText);
  auto state = shell_.layer_state(kMainWindowLabel);
  if (!state) return Unexpected(std::move(state.error()));
  std::lock_guard lock(internals_->poll_mutex);
  auto& sample = internals_->sample;
  auto& policy = *policy_;
  const std::uint64_t now = now_ms();
  // A failed event is ignored, so a page that cannot be reached does not stop the docking.
  const auto emit = [this](std::string_view event, const nlohmann::json& payload = nullptr) {
    (void)shell_.emit_to(kMainWindowLabel, event, payload);
  };

  // Hidden to the taskbar: only watch for the user taking the window back out of it.
  if (policy.hidden_to_dock.load()) {
    sample.reset();
    // Two observations are needed: first minimised, then no longer minimised. Without the flag, a
    // window that has not yet been minimised after being hidden would pass for one the user has
    // just taken back.
    if (state->minimized) {
      dock_minimised_seen.store(true);
    } else if (dock_minimised_seen.exchange(false)) {
      policy.hidden_to_dock.store(false);
      // Without a hold, the panel could fold or hide again before the user has reached it.
      extend_reveal_hold(policy, kReturnFromTaskbarHoldMs, now);
      if (policy.surface_configured.load()) {
        emit(kRequestActivationEvent, policy.login_required.load());
      } else {
        // The surface is not set up yet, so the request is also kept in the policy, and the event
        // carries false.
        policy.activation_pending.store(true);
        emit(kRequestActivationEvent, false);
      }
    }
    return StepOutcome{};
  }

  const DockMode mode = dock_mode_of(policy);
  const bool ready = policy.surface_configured.load() && !policy.login_required.load();
  // A docked rail never hides with the application or minimises: it folds instead.
  if (ready && is_rail_mode(mode)) {
    // The state is compared first, so a settled rail causes no shell calls in later steps.
    if (state->can_hide) {
      if (auto set = shell_.set_can_hide(kMainWindowLabel, false); !set) return Unexpected(set.error());
    }
    if (state->miniaturizable) {
      if (auto set = shell_.set_miniaturizable(kMainWindowLabel, false); !set) return Unexpected(set.error());
    }
    if (state->minimized) {
      if (auto shown = shell_.unminimize_window(kMainWindowLabel); !shown) return Unexpected(shown.error());
      emit(kRequestCollapseEvent);
    }
  } else {
    // Hidden modes and a panel that is not ready may hide with the application; minimising is
    // given back only once the panel is ready.
    if (!state->can_hide) {
      if (auto set = shell_.set_can_hide(kMainWindowLabel, true); !set) return Unexpected(set.error());
    }
    if (ready && !state->miniaturizable) {
      if (auto set = shell_.set_miniaturizable(kMainWindowLabel, true); !set) return Unexpected(set.error());
    }
  }

  // One reading serves the rest of the step. `window` refers into it and does not follow frames
  // that are set further down.
  auto listed = list_screens(kMainWindowLabel);
  if (!listed) return Unexpected(std::move(listed.error()));
  const ScreenLayout& layout = *listed;
  const Rect& window = layout.window_frame;
  const bool left_down = (layout.buttons & platform::kLeftButton) != 0;
  const bool any_down = layout.buttons != 0;
  const auto set_frame_if_moved = [this, &window](const Rect& frame) -> std::expected<void, std::string> {
    if (frame == window) return {};
    return shell_.set_window_frame(kMainWindowLabel, frame);
  };

  // A native edge resize follows the pointer while the left button stays down.
  if (auto resize = sessions.resize()) {
    // The frame is worked out from the start frame and the whole pointer travel, so rounding does
    // not add up from round to round: a pointer that went from x 500 to 530 gives 30, however many
    // steps lay between. At the time limit the session ends even with the button still down.
    if (left_down && now - resize->started_ms < kResizeSessionLimitMs) {
      const Rect frame = resize_frame(resize->start_frame, layout.screen.visible_frame,
                                      layout.cursor.x - resize->start_mouse.x, layout.cursor.y - resize->start_mouse.y,
                                      kPanelMinimumSize, resize->direction);
      if (auto set = set_frame_if_moved(frame); !set) return Unexpected(set.error());
      return StepOutcome{};
    }
    sessions.end_resize();
  }
  // The flag waits for the first step with no button down, and the exchange lets just one step
  // report it.
  if (!any_down && sessions.resize_finished_pending.exchange(false)) {
    emit(kResizeFinishedEvent);
    if (log_) log_(kResizeFinishedLog, resize_finished_context(policy, layout));
  }

  // Outside its interactive region the window lets clicks through to what is below.
  if (!any_down) {
    const bool takes_clicks = region.point_inside(window, layout.cursor);
    if (state->input_shape != input_shape(takes_clicks)) {
      if (auto set = shell_.set_input_shape(kMainWindowLabel, input_shape(takes_clicks)); !set) {
        return Unexpected(set.error());
      }
    }
  }

  // A native drag follows the pointer while the left button stays down.
  if (!left_down) {
    if (sessions.end_drag()) emit(kMoveFinishedEvent);
  } else if (auto drag = sessions.drag()) {
    // The screen under the pointer decides the limits, so a panel can be dragged to another
    // screen; between screens the window's own one serves.
    const auto under_pointer = std::find_if(layout.screens.begin(), layout.screens.end(),
                                            [&](const ScreenInfo& screen) { return contains(screen.frame, layout.cursor); });
    const ScreenInfo& target = under_pointer != layout.screens.end() ? *under_pointer : layout.screen;
    const Rect frame =
        drag_frame(drag->start_frame, drag->start_mouse, layout.cursor, target.frame, target.visible_frame, mode);
    if (auto set = set_frame_if_moved(frame); !set) return Unexpected(set.error());
    return StepOutcome{};
  }

  if (!ready) {
    sample.reset();
    return StepOutcome{};
  }

  if (context.thirty_second_tick && log_) {
    const auto metrics = compute_widget_metrics(window, layout.screen, layout.cursor, layout.buttons, region.get());
    log_(kDockingStateLog, docking_state_context(policy, layout, metrics, now));
  }

  const bool pause_fullscreen = policy.pause_edge_fullscreen.load();
  // `state` was read before this call, so its level may be out of date afterwards; the code below
  // uses only its visibility.
  if (auto layered = apply_window_layer(policy.always_on_top.load(), pause_fullscreen); !layered) {
    return Unexpected(std::move(layered.error()));
  }

  StepOutcome outcome;
  outcome.offscreen = window_off_screen(layout.screens, window);

  if (pause_fullscreen) {
    bool paused = context.paused_prev;
    // The full-screen query is made only on half-second ticks; between them the previous answer is
    // carried on. A failed query counts as not paused.
    if (context.half_second_tick) {
      auto covered = shell_.other_application_fullscreen(kMainWindowLabel);
      paused = covered && *covered;
    }
    if (paused) {
      sample.reset();
      // Only a visible window is hidden, so a lasting pause does not hide it again each step.
      if (state->visible) {
        if (auto hidden = shell_.hide_window(kMainWindowLabel); !hidden) return Unexpected(hidden.error());
      }
      outcome.paused = true;
      return outcome;
    }
  }

  HiddenStepInput input;
  input.mode = mode;
  input.window = window;
  input.screen_frame = layout.screen.frame;
  input.visible_frame = layout.screen.visible_frame;
  input.pointer = layout.cursor;
  input.any_button_down = any_down;
  input.enabled = policy.enabled.load();
  // A frame the window manager has not applied yet blocks collapsing just as an open editor or a
  // reveal hold would.
  input.collapse_blocked = collapse_blocked(policy, now) || awaiting_dock_frame(window);
  input.collapsed = policy.collapsed.load();
  // A collapsed panel is ordered out, so the pointer cannot be on it even when its old frame lies
  // under the pointer.
  input.pointer_in_region = input.collapsed ? false : region.point_inside(window, layout.cursor);
  input.now_ms = now;
  switch (decide_hidden_step(input, sample)) {
    case HiddenStepAction::None:
      break;
    case HiddenStepAction::Expand:
      policy.collapsed.store(false);
      // The hold gives the pointer time to get from the screen edge onto the panel before hiding
      // is considered again.
      extend_reveal_hold(policy, kRevealHoldMs, now);
      if (auto shown = shell_.order_front(kMainWindowLabel); !shown) return Unexpected(shown.error());
      emit(kExpandedEvent);
      break;
    case HiddenStepAction::Collapse:
      policy.collapsed.store(true);
      if (auto hidden = shell_.hide_window(kMainWindowLabel); !hidden) return Unexpected(hidden.error());
      emit(kCollapsedEvent);
      break;
  }
  return outcome;
}

}  // namespace velmora::panel
