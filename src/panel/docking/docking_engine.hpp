// The docking engine of the main panel: ONE object per process (managed in the state registry)
// that holds what the poll thread, the docking step and the panel's commands share:
//   - the process-wide UI scale and side-rail width (`scale`),
//   - the native drag and resize sessions (`sessions`),
//   - the interactive region (`region`),
//   - the "seen minimised while hidden" flag,
// and runs the poll thread that samples the pointer and the window every 80 ms (16 ms while a drag
// or resize runs) and carries out one docking step on the main thread per round.
//
// The collapsed/expanded and hidden-to-taskbar state itself lives in `WindowPolicy` (`collapsed`,
// `hidden_to_dock`): the dock and surface commands change those fields directly and the engine
// picks them up on its next round.
//
// The operations below that touch the window are main-thread bodies; called from another thread
// they hand themselves to the main thread and wait at most 5 s ("macOS 窗口操作超时"). They answer
// "原生窗口已关闭" when the main window is gone, "没有可用显示器" without a screen.
//
// Thread-safe: every member may be used from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state/window_policy.hpp"
#include "lib/monotonic_clock.hpp"
#include "panel/dock_mode.hpp"
#include "panel/docking/native_sessions.hpp"
#include "panel/docking/region_store.hpp"
#include "panel/docking_scale.hpp"
#include "panel/geometry/widget_metrics.hpp"
#include "panel/geometry/window_screen.hpp"

namespace velmora::platform {
class Shell;
}

namespace velmora::panel {

inline constexpr char kMainWindowLabel[] = "main";
inline constexpr char kWindowGoneText[] = "原生窗口已关闭";
inline constexpr char kNoScreenText[] = "没有可用显示器";

// Events the engine sends to the main window's page (payload null unless stated).
inline constexpr char kCollapsedEvent[] = "native-window-collapsed";
inline constexpr char kExpandedEvent[] = "native-window-expanded";
inline constexpr char kResizeFinishedEvent[] = "main-window-resize-finished";
inline constexpr char kMoveFinishedEvent[] = "main-window-move-finished";
inline constexpr char kRequestCollapseEvent[] = "request-panel-collapse";
// Payload: the boolean `login_required`.
inline constexpr char kRequestActivationEvent[] = "request-surface-activation";

// The screens and the pointer as one window sees them, in top-left coordinates.
struct ScreenLayout {
  std::vector<ScreenInfo> screens;
  Rect window_frame;
  ScreenInfo screen;  // the window's screen (window_screen.hpp)
  Point cursor;
  std::uint32_t buttons = 0;  // bit 0: left
};

// What a docking step found: the window is off every screen; the step paused for another
// application's full-screen window.
struct StepOutcome {
  bool offscreen = false;
  bool paused = false;
  bool operator==(const StepOutcome&) const = default;
};

// What the poll thread hands a step.
struct StepContext {
  bool half_second_tick = false;
  bool thirty_second_tick = false;
  bool paused_prev = false;
};

// One diagnostics record (event name, context); dropped when no log writer is available.
using DiagnosticsLog = std::function<void(std::string_view event, nlohmann::json context)>;

class DockingEngine {
 public:
  // `shell` and `clock` must outlive the engine.
  DockingEngine(platform::Shell& shell, std::shared_ptr<app_state::WindowPolicy> policy, DiagnosticsLog log,
                const lib::MonotonicClock& clock = lib::steady_clock());
  ~DockingEngine();
  DockingEngine(const DockingEngine&) = delete;
  DockingEngine& operator=(const DockingEngine&) = delete;

  app_state::WindowPolicy& policy() const { return *policy_; }
  platform::Shell& shell() const { return shell_; }
  // Milliseconds of the engine's monotonic clock (the clock of the policy's deadlines).
  std::uint64_t now_ms() const;

  DockingScale scale;
  NativeSessions sessions;
  RegionStore region;
  // The hidden panel was seen minimised; cleared when the panel is revealed again.
  std::atomic<bool> dock_minimised_seen{false};

  // Starts the poll thread (once); it ends by itself when the main window no longer exists, or at
  // `stop`, which waits for it.
  void start();
  void stop();

  // One docking step (main thread body).
  std::expected<StepOutcome, std::string> docking_step(const StepContext& context);

  // Shrinks a rail-mode panel to its rail (top rail: folds the region to its strip). True when it
  // collapsed; false when docking is off, the mode is not a rail mode, a session runs, something
  // keeps the panel open, the pointer is on it or a button is down, or it is not at its edge.
  std::expected<bool, std::string> collapse_to_rail(bool enabled, DockMode mode, bool always_on_top);

  // The screens and the pointer for the window of `label` ("原生窗口已关闭" when it is gone).
  std::expected<ScreenLayout, std::string> list_screens(std::string_view label) const;
  // `WidgetMetrics` of the window of `label`; the region counts only for the main window.
  std::expected<WidgetMetrics, std::string> read_widget_metrics(std::string_view label) const;
  // The window layer of the main window: kept above others when `on_top` (or while the region
  // hides the panel), on every workspace, out of the taskbar's full-screen stacking unless
  // `pause_fullscreen`.
  std::expected<void, std::string> apply_window_layer(bool on_top, bool pause_fullscreen);
  // Moves the window of `label` back onto a screen when none holds it, and orders it front; does
  // nothing for the main window while it is hidden to the taskbar.
  std::expected<void, std::string> ensure_window_on_screen(std::string_view label);
  // Drops the main window's region: it takes every click again.
  std::expected<void, std::string> clear_interactive_region();
  // The main window was given `frame` to dock expanded: it neither folds nor hides until it is
  // reported there or kDockFrameWaitMs have passed (dock_frame_wait.hpp).
  void await_dock_frame(const Rect& frame);

 private:
  bool awaiting_dock_frame(const Rect& reported) const;

  struct PollState;
  struct Internals;
  platform::Shell& shell_;
  std::shared_ptr<app_state::WindowPolicy> policy_;
  DiagnosticsLog log_;
  const lib::MonotonicClock& clock_;
  std::unique_ptr<Internals> internals_;
};

}  // namespace velmora::panel
