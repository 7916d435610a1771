// The windows of the shell by label, with their state. Operations on a label that has no window
// fail with "窗口不存在：<label>".
//
// Threading: every method may be called from any thread (see shell.hpp).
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

enum class Theme { Light, Dark };

// A window's state as one snapshot, in logical points (multiply by `scale_factor` for physical
// pixels). Inner: the content area; outer: with the window manager's frame.
struct WindowState {
  std::string title;
  Point inner_position;
  Point outer_position;
  Size inner_size;
  Size outer_size;
  double scale_factor = 1;
  Theme theme = Theme::Light;
  bool always_on_top = false;
  bool closable = true;
  bool decorated = true;
  bool enabled = true;
  bool focused = false;
  bool fullscreen = false;
  bool maximizable = true;
  bool maximized = false;
  bool minimizable = true;
  bool minimized = false;
  bool resizable = true;
  bool skip_taskbar = false;
  bool transparent = false;
  bool visible = false;  // shown and not minimised
  bool visible_on_all_workspaces = false;
};

// The edge or corner a resize drag holds.
enum class ResizeEdge { North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };

// How a window is created. `page` is the entry page with its query ("index.html?quick-add=1").
struct WindowOptions {
  std::string label;
  std::string page = "index.html";
  std::string title;
  Size size{800, 600};
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  std::optional<Point> position;  // absent: placed by `center` or the window manager
  // The label of the window this one belongs to (kept above it, closed with it); ignored when no
  // window has that label.
  std::optional<std::string> parent;
  bool visible = true;
  bool center = false;
  bool resizable = true;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool focus = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
};

// What happens to a window, as the window-event handler hears it.
enum class WindowEvent { close_requested, destroyed, focus_gained, focus_lost };

// Hears the events of every window, on the main thread, after the window's own state changed (a
// destroyed window no longer exists). For close_requested the answer true keeps the window open;
// the answer is ignored for the other events.
using WindowEventHandler = std::function<bool(std::string_view label, WindowEvent event)>;

class Windows {
 public:
  virtual ~Windows() = default;

  // One handler for the life of the shell; a later call replaces it.
  virtual void set_window_event_handler(WindowEventHandler handler) = 0;

  virtual Status create_window(const WindowOptions& options) = 0;
  // `adjust` may change the options of every window created from now on, before the window is
  // made (for example to keep it off the taskbar). Hooks run in the order added, on the thread that
  // makes windows (the main thread in the real shell), so they must not wait for that thread.
  virtual void add_window_creation_hook(std::function<void(WindowOptions&)> adjust) = 0;
  virtual bool window_exists(std::string_view label) const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual Status show_window(std::string_view label) = 0;
  virtual Status hide_window(std::string_view label) = 0;
  // Asks the window-event handler first (close_requested); a close it prevents answers success and
  // leaves the window as it is.
  virtual Status close_window(std::string_view label) = 0;
  virtual Status focus_window(std::string_view label) = 0;
  virtual Status center_window(std::string_view label) = 0;
  virtual Status set_window_size(std::string_view label, Size size) = 0;
  virtual Status set_window_position(std::string_view label, Point position) = 0;
  virtual std::expected<Size, std::string> window_size(std::string_view label) const = 0;
  virtual std::expected<Point, std::string> window_position(std::string_view label) const = 0;
  // Shown by the shell and not minimised.
  virtual std::expected<bool, std::string> window_visible(std::string_view label) const = 0;
  // Everything a page may ask about a window, read at once.
  virtual std::expected<WindowState, std::string> window_state(std::string_view label) const = 0;

  // Closes the window without asking anyone (close_window is where a close may be asked about).
  virtual Status destroy_window(std::string_view label) = 0;
  virtual Status minimize_window(std::string_view label) = 0;
  virtual Status unminimize_window(std::string_view label) = 0;
  // Maximises a window that is not maximised, restores one that is.
  virtual Status toggle_maximize(std::string_view label) = 0;
  virtual Status set_window_title(std::string_view label, std::string_view title) = 0;
  virtual Status set_always_on_top(std::string_view label, bool on_top) = 0;
  virtual Status set_skip_taskbar(std::string_view label, bool skip) = 0;
  // nullopt removes the minimum; a window smaller than a new minimum grows to it.
  virtual Status set_min_size(std::string_view label, std::optional<Size> min_size) = 0;
  // nullopt removes the maximum; a window larger than a new maximum shrinks to it.
  virtual Status set_max_size(std::string_view label, std::optional<Size> max_size) = 0;
  // Hands the window to the window manager's move or resize under the pointer, as if its frame
  // had been pressed; the page calls these from a mouse-down.
  virtual Status start_dragging(std::string_view label) = 0;
  virtual Status start_resize_dragging(std::string_view label, ResizeEdge edge) = 0;
};

// "窗口不存在：" followed by the label.
inline std::string window_missing_text(std::string_view label) {
  return std::string("窗口不存在：").append(label);
}

}  // namespace velmora::platform
