// The window shell as the modules see it: windows by label with their state, the screens, the
// web views' developer tools, events to pages, the main-thread runner. Two implementations: platform/gtk (GTK 3 + WebKitGTK) and platform/fake (in-process,
// scriptable, for tests and the headless harness). No GTK or WebKit type appears here.
//
// Threading: every method may be called from any thread. The gtk implementation hands window work
// to the main thread and waits at most 5 s ("macOS 窗口操作超时" on time-out); events are
// delivered asynchronously and never block the caller.
#pragma once

#include <algorithm>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::platform {

using Json = nlohmann::json;
using Status = std::expected<void, std::string>;

// Text of a main-thread hand-over that did not finish in time.
inline constexpr std::string_view kMainThreadTimeoutText = "macOS 窗口操作超时";
inline constexpr std::chrono::milliseconds kMainThreadWait{5000};

struct Point {
  double x = 0;
  double y = 0;
};

struct Size {
  double width = 0;
  double height = 0;
};

struct Rect {
  Point position;
  Size size;
};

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

// A display, in logical points of the desktop's coordinate space.
struct Monitor {
  std::optional<std::string> name;  // the output's name, when the system tells it
  Rect frame;
  Rect work_area;                   // the frame less panels and docks
  double scale_factor = 1;
  bool primary = false;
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

class Shell {
 public:
  virtual ~Shell() = default;

  // Windows by label. Operations on a label that has no window fail with "窗口不存在：<label>".
  virtual Status create_window(const WindowOptions& options) = 0;
  virtual bool window_exists(std::string_view label) const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual Status show_window(std::string_view label) = 0;
  virtual Status hide_window(std::string_view label) = 0;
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
  // Hands the window to the window manager's move or resize under the pointer, as if its frame
  // had been pressed; the page calls these from a mouse-down.
  virtual Status start_dragging(std::string_view label) = 0;
  virtual Status start_resize_dragging(std::string_view label, ResizeEdge edge) = 0;

  // Screens. `window_monitor` is nullopt while the window is not on any display.
  virtual std::expected<std::vector<Monitor>, std::string> monitors() const = 0;
  virtual std::expected<std::optional<Monitor>, std::string> window_monitor(std::string_view label) const = 0;
  virtual std::expected<Point, std::string> cursor_position() const = 0;
  // `on_change` runs on the main thread whenever a display is added, removed or changes its
  // geometry, work area or scale, and when a window's scale factor changes. Registered for the
  // life of the process.
  virtual void observe_display_changes(std::function<void()> on_change) = 0;

  // Each window holds one web view filling its content area; its bounds within the window.
  virtual std::expected<Rect, std::string> webview_bounds(std::string_view label) const = 0;
  // Opens the web inspector of the window's page, or closes it when open. Does nothing where the
  // inspector is not available (release builds).
  virtual Status toggle_devtools(std::string_view label) = 0;

  // The version of the web engine the shell hosts pages in ("major.minor.micro").
  virtual std::string shell_version() const = 0;

  // Events to pages: to every window, or to the window of one label (an error when none).
  virtual void emit_all(std::string_view event, const Json& payload) = 0;
  virtual Status emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;

  // Main-thread runner: runs `work` on the main thread (at once when already there) and waits for
  // it at most `wait`; fails with kMainThreadTimeoutText when it did not finish in time.
  virtual Status run_on_main(std::function<void()> work, std::chrono::milliseconds wait = kMainThreadWait) = 0;
  // Queues `work` for the main thread without waiting.
  virtual void post_to_main(std::function<void()> work) = 0;
  virtual bool on_main_thread() const = 0;

  // Ends the event loop with the given exit status (the process then exits).
  virtual void exit(int status) = 0;
};

// A requested window size held within the window's optional minimum and maximum sizes.
inline Size clamp_size(Size size, const std::optional<Size>& min_size, const std::optional<Size>& max_size) {
  if (min_size) {
    size.width = std::max(size.width, min_size->width);
    size.height = std::max(size.height, min_size->height);
  }
  if (max_size) {
    size.width = std::min(size.width, max_size->width);
    size.height = std::min(size.height, max_size->height);
  }
  return size;
}

// "窗口不存在：" followed by the label.
inline std::string window_missing_text(std::string_view label) {
  return std::string("窗口不存在：").append(label);
}

}  // namespace velmora::platform
