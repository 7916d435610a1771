// The window shell as the modules see it: windows by label, events to pages, the main-thread
// runner. Two implementations: platform/gtk (GTK 3 + WebKitGTK) and platform/fake (in-process,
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
