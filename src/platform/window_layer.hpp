// What the docking panel and its overlays ask of a window beyond the plain window shell: exact
// frames, the pointer with its buttons, stacking levels, workspaces, opacity, click-through, the
// full-screen windows of other applications, and the flags the application's own hide and
// minimise honour. Screens (frames, work areas, scale) come from platform::Screens, show, hide,
// focus (present), minimise and de-minimise and skip-taskbar from platform::Windows.
//
// Coordinates: logical points, top-left global (y grows downwards from the top of the desktop), the
// same space as platform::Monitor. A window's frame is its outer bounds; for the frameless windows
// this is made for (the panel, its overlays) that is exactly the content area.
//
// Errors: a label without a window at the time the work runs gives kNativeWindowClosedText.
// Callers that need "窗口不存在：<label>" ask Windows::window_exists first.
//
// Threading: every method may be called from any thread. The gtk implementation runs each one on
// the main thread (at once when already there, else through the runner: at most 5 s, then
// "macOS 窗口操作超时"). Observers run on the main thread.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/status.hpp"

namespace velmora::platform {

inline constexpr std::string_view kNativeWindowClosedText = "原生窗口已关闭";

// Bits of PointerState::buttons.
inline constexpr unsigned kLeftButton = 1u << 0;
inline constexpr unsigned kRightButton = 1u << 1;
inline constexpr unsigned kMiddleButton = 1u << 2;

struct PointerState {
  Point position;
  unsigned buttons = 0;  // pressed buttons, kLeftButton | kRightButton | kMiddleButton
  bool operator==(const PointerState&) const = default;
};

// Stacking levels, lowest first: one kept below normal windows (on the desktop), a normal window,
// one kept above normal windows, and one kept above those (an overlay over a floating panel).
enum class WindowLevel { below, normal, floating, above_floating };

// The layer's settings of a window, as last set (or as created: normal level, opacity 1, whole
// window interactive, can hide, miniaturizable).
struct LayerState {
  Rect frame;
  bool visible = false;    // shown and not minimised
  bool minimized = false;
  WindowLevel level = WindowLevel::normal;
  bool on_all_workspaces = false;
  bool skip_pager = false;
  double opacity = 1;
  std::optional<std::vector<Rect>> input_shape;
  bool can_hide = true;
  bool miniaturizable = true;
};

class WindowLayer {
 public:
  virtual ~WindowLayer() = default;

  virtual std::expected<LayerState, std::string> layer_state(std::string_view label) const = 0;
  virtual std::expected<Rect, std::string> window_frame(std::string_view label) const = 0;
  // Moves and sizes the window at once, also when it is fixed-size, and also below the minimum size
  // the user's own resize keeps (never above the maximum); extents below 1 become 1. A
  // frame read right after this call is the frame set, even before the window manager confirms it.
  virtual Status set_window_frame(std::string_view label, Rect frame) = 0;

  // The pointer and the pressed buttons, read together.
  virtual std::expected<PointerState, std::string> pointer_state() const = 0;

  // Maps the window and raises it without taking the keyboard focus (present is
  // Windows::focus_window).
  virtual Status order_front(std::string_view label) = 0;
  virtual Status set_window_level(std::string_view label, WindowLevel level) = 0;
  // Shown on every workspace (sticky).
  virtual Status set_on_all_workspaces(std::string_view label, bool on_all) = 0;
  // Left out of pagers and workspace switchers (the taskbar is Windows::set_skip_taskbar).
  virtual Status set_skip_pager(std::string_view label, bool skip) = 0;
  // 0 (invisible) .. 1 (opaque); values outside are held to that range. Without a compositing
  // window manager the desktop shows every value as opaque.
  virtual Status set_window_opacity(std::string_view label, double opacity) = 0;
  // Where the window takes clicks, in window points: nullopt the whole window, an empty list
  // nowhere (every click reaches what is below), else the union of the rectangles.
  virtual Status set_input_shape(std::string_view label, std::optional<std::vector<Rect>> shape) = 0;

  // Whether hide_application hides the window.
  virtual Status set_can_hide(std::string_view label, bool can_hide) = 0;
  // Whether the window offers minimising: without it the window manager's minimise is withdrawn
  // and Windows::minimize_window leaves the window as it is.
  virtual Status set_miniaturizable(std::string_view label, bool miniaturizable) = 0;
  // Runs the will-hide observers, then hides every window whose can-hide flag is set (as they
  // stand after the observers).
  virtual Status hide_application() = 0;
  virtual void observe_application_will_hide(std::function<void()> on_will_hide) = 0;

  // Another application is in front and shows a full-screen window covering the screen this
  // window belongs to.
  virtual std::expected<bool, std::string> other_application_fullscreen(std::string_view label) const = 0;

  // The desktop asks to reduce motion (animations switched off).
  virtual bool reduce_motion() const = 0;
};

}  // namespace velmora::platform
