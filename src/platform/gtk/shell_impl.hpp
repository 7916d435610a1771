// Inside of the GTK shell, shared by its translation units. Everything here is touched on the main
// thread only, except `labels` (own lock), the exit fields read by `run`, and `main`.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/session_end.hpp"

namespace velmora::platform::gtk {

struct WebWindow {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  GtkShell::Impl* shell = nullptr;
  // GTK lets a window that is not resizable grow but never shrink below its first size, so the
  // GTK window stays resizable and a fixed size is held by equal minimum and maximum hints.
  bool resizable = true;
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  bool always_on_top = false;  // X11 offers no reading of keep-above
  bool transparent = false;
  // The last mouse press on the view: drags and resize drags continue it.
  guint press_button = 0;
  guint32 press_time = GDK_CURRENT_TIME;
  // The window layer's settings, kept because X11 offers no reading of most of them.
  WindowLevel level = WindowLevel::normal;
  bool on_all_workspaces = false;
  double opacity = 1;
  std::optional<std::vector<Rect>> input_shape;
  bool can_hide = true;
  bool miniaturizable = true;
  // A frame asked for and not yet confirmed by the window manager, with the monotonic time (µs) of
  // the request: reads return it for a short while so that a caller sees what it set.
  std::optional<Rect> requested_frame;
  Size requested_size;  // the content size asked with requested_frame
  gint64 requested_at = 0;
};

// How long a frame that was set is read back as set while the window manager has not applied it.
inline constexpr gint64 kRequestedFrameMicros = 500'000;

// Whole pixels for GTK from what a page sent: extents within 1 ... 32767, coordinates within
// -32768 ... 32767 (X11's range), never an out-of-range conversion.
int pixel_extent(double value);
int pixel_coordinate(double value);

// Gives the window `size`, kept within its maximum and, unless `below_minimum` (a frame the program
// sets), within its minimum; the minimum bounds the user's own resizing either way. Main thread.
void apply_window_size(WebWindow& window, Size size, bool below_minimum = false);

struct GtkShell::Impl {
  ShellConfig config;
  MainThread main;
  GtkShell* owner = nullptr;
  WebKitWebContext* context = nullptr;
  MessageHandler on_message;
  WindowEventHandler on_window_event;
  // Tells the handler, when there is one; true: keep the window (close requests only).
  bool window_event(std::string_view label, WindowEvent event) const {
    return on_window_event && on_window_event(label, event);
  }
  std::function<void()> on_quit_signal;
  std::unique_ptr<SessionEndWatch> session_end;  // with the first quit handler

  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows;
  mutable std::mutex labels_mutex;
  std::set<std::string, std::less<>> labels;  // mirror of `windows` for any thread

  bool loop_running = false;
  bool exit_requested = false;
  int exit_status = 0;

  // Automation: the first WebDriver view is "main", later ones get windows of their own.
  bool automation_main_handed = false;
  unsigned automation_windows = 0;

  // Hooks that adjust the options of each new window; added from any thread.
  std::mutex creation_hooks_mutex;
  std::vector<std::function<void(WindowOptions&)>> creation_hooks;

  // Display-change observers (main thread) and whether the display's signals are connected.
  std::vector<std::function<void()>> display_observers;
  bool display_signals_connected = false;
  // Workspace switches (root window property) and wake from sleep (logind) count as display
  // changes too.
  GDBusConnection* system_bus = nullptr;
  guint sleep_subscription = 0;
  GCancellable* system_bus_wanted = nullptr;

  // Observers of the application's hide, run before its windows hide (main thread).
  std::vector<std::function<void()>> will_hide_observers;

  WebWindow* find(std::string_view label);
  // Creates the window and its web view and starts loading its page. Main thread.
  Status create_window_now(const WindowOptions& options);
  // The window's widget is being destroyed: forget it; the last one ends the loop.
  void forget_window(WebWindow* window);
  void quit(int status);
  void emit_now(const std::string& script, WebWindow* only);
  void notify_display_change();
};

// Runs `op` on the window of `label` on the main thread, waiting at most the runner's time;
// "窗口不存在：<label>" when there is none.
template <class T, class Op>
std::expected<T, std::string> with_window(GtkShell::Impl* impl, std::string_view label, Op op) {
  return impl->main.call<T>(
      [impl, label = std::string(label), op]() -> std::expected<T, std::string> {
        WebWindow* window = impl->find(label);
        if (window == nullptr) return std::unexpected(window_missing_text(label));
        return op(*window);
      },
      kMainThreadWait);
}

// X errors caused by the requests made between the two calls are dropped (also when they arrive
// later) instead of ending the process; no round trip to the server. Main thread.
void push_x_error_trap(GdkDisplay* display);
void pop_x_error_trap(GdkDisplay* display);

// Like with_window for the window layer: a label without a window, or one being destroyed, gives
// "原生窗口已关闭"; X errors of a native window destroyed under `op` are dropped.
template <class T, class Op>
std::expected<T, std::string> with_layer_window(GtkShell::Impl* impl, std::string_view label, Op op) {
  return impl->main.call<T>(
      [impl, label = std::string(label), op]() -> std::expected<T, std::string> {
        WebWindow* window = impl->find(label);
        if (window == nullptr || gtk_widget_in_destruction(GTK_WIDGET(window->window))) {
          return std::unexpected(std::string(kNativeWindowClosedText));
        }
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window->window));
        push_x_error_trap(display);
        auto result = op(*window);
        pop_x_error_trap(display);
        return result;
      },
      kMainThreadWait);
}

template <class Op>
Status window_action(GtkShell::Impl* impl, std::string_view label, Op op) {
  auto done = with_window<bool>(impl, label, [op](WebWindow& window) -> std::expected<bool, std::string> {
    op(window);
    return true;
  });
  if (!done) return std::unexpected(done.error());
  return {};
}

// Connects the display's monitor signals to notify_display_change (once), and disconnects them
// when the shell goes. Main thread.
void connect_display_signals(GtkShell::Impl& shell);
void disconnect_display_signals(GtkShell::Impl& shell);
// The same for workspace switches and wake from sleep.
void connect_workspace_and_wake_signals(GtkShell::Impl& shell);
void disconnect_workspace_and_wake_signals(GtkShell::Impl& shell);

// Applies the window layer's settings that need the native window (minimise offered or not) once
// it exists. Main thread.
void connect_layer_signals(WebWindow& window);

// Moves the window to the centre of its monitor's work area (the primary one before it is shown).
void place_centred(GtkWindow* window);

// Builds the web context: website data folders, the three schemes, automation. Main thread.
WebKitWebContext* create_web_context(GtkShell::Impl& shell);

}  // namespace velmora::platform::gtk
