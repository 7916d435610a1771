// Displays, the pointer and display-change notices on the GTK shell.
#include <string>

#include "platform/gtk/shell_impl.hpp"

namespace velmora::platform::gtk {
namespace {

// GDK's rectangles are in application pixels, not device pixels. A 3840x2160 monitor at scale
// factor 2 arrives here as 1920x1080, with the 2 reported separately in scale_factor.
Rect to_rect(const GdkRectangle& r) {
  return Rect{Point{double(r.x), double(r.y)}, Size{double(r.width), double(r.height)}};
}

Monitor describe(GdkMonitor* monitor) {
  Monitor m;
  // GDK may know no model, in which case the name is left as it was constructed.
  if (const char* model = gdk_monitor_get_model(monitor)) m.name = std::string(model);
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  m.frame = to_rect(area);
  gdk_monitor_get_workarea(monitor, &area);
  m.work_area = to_rect(area);
  m.scale_factor = gdk_monitor_get_scale_factor(monitor);
  m.primary = gdk_monitor_is_primary(monitor);
  return m;
}

// All the handlers below end here, and one physical change can pass through several times. A new
// monitor can raise both "monitor-added" and "monitors-changed", so observers must cope with
// repeated notices.
void on_display_changed(gpointer data) { static_cast<GtkShell::Impl*>(data)->notify_display_change(); }

void on_monitor_notify(GObject*, GParamSpec*, gpointer data) { on_display_changed(data); }

// The shell pointer is the handlers' user data, and disconnect_display_signals uses it to find
// them again. A handler connected with other data would be left behind.
void watch_monitor(GdkMonitor* monitor, GtkShell::Impl* shell) {
  g_signal_connect(monitor, "notify::geometry", G_CALLBACK(on_monitor_notify), shell);
  g_signal_connect(monitor, "notify::workarea", G_CALLBACK(on_monitor_notify), shell);
  g_signal_connect(monitor, "notify::scale-factor", G_CALLBACK(on_monitor_notify), shell);
}

void on_monitor_added(GdkDisplay*, GdkMonitor* monitor, gpointer data) {
  // A monitor that appears later was not in the loop of connect_display_signals, so it needs its
  // own handlers for changes to its geometry, work area and scale.
  watch_monitor(monitor, static_cast<GtkShell::Impl*>(data));
  on_display_changed(data);
}

void on_monitor_removed(GdkDisplay*, GdkMonitor*, gpointer data) { on_display_changed(data); }

void on_monitors_changed(GdkScreen*, gpointer data) { on_display_changed(data); }

}  // namespace

// Can be called for every new observer, as the flag keeps the handlers from being connected twice.
// The flag is set only once a display exists, so a call made without one can be repeated later.
void connect_display_signals(GtkShell::Impl& shell) {
  if (shell.display_signals_connected) return;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  shell.display_signals_connected = true;
  g_signal_connect(display, "monitor-added", G_CALLBACK(on_monitor_added), &shell);
  g_signal_connect(display, "monitor-removed", G_CALLBACK(on_monitor_removed), &shell);
  if (GdkScreen* screen = gdk_display_get_default_screen(display)) {
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(on_monitors_changed), &shell);
  }
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) watch_monitor(monitor, &shell);
  }
  connect_workspace_and_wake_signals(shell);
}

// Must run before the Impl is freed, because the handlers hold a raw pointer to it. Monitors are
// separate objects with their own handlers, so each present one is visited as well as the display
// and the screen.
void disconnect_display_signals(GtkShell::Impl& shell) {
  if (!shell.display_signals_connected) return;
  shell.display_signals_connected = false;
  // Done before the display is looked up, so these signals are disconnected even when no display
  // is left.
  disconnect_workspace_and_wake_signals(shell);
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  g_signal_handlers_disconnect_by_data(display, &shell);
  if (GdkScreen* screen = gdk_display_get_default_screen(display)) g_signal_handlers_disconnect_by_data(screen, &shell);
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) g_signal_handlers_disconnect_by_data(monitor, &shell);
  }
}

void GtkShell::Impl::notify_display_change() {
  // An observer may add another; iterate over a copy.
  const auto observers = display_observers;
  for (const auto& observer : observers) observer();
}

std::expected<std::vector<Monitor>, std::string> GtkShell::monitors() const {
  // GDK is queried on the main thread whatever thread calls. The caller gets plain values, not GDK
  // objects, and can use them on its own thread.
  return impl_->main.call<std::vector<Monitor>>(
      []() -> std::expected<std::vector<Monitor>, std::string> {
        std::vector<Monitor> list;
        GdkDisplay* display = gdk_display_get_default();
        // No display means an empty list, not an error; the error side is left to the call itself.
        if (display == nullptr) return list;
        for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
          if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) list.push_back(describe(monitor));
        }
        return list;
      },
      kMainThreadWait);
}

std::expected<std::optional<Monitor>, std::string> GtkShell::window_monitor(std::string_view label) const {
  return with_window<std::optional<Monitor>>(
      impl_.get(), label, [](WebWindow& w) -> std::expected<std::optional<Monitor>, std::string> {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
        // A window that is not realized has no GdkWindow and so no monitor. That is an empty
        // optional, distinct from an error.
        if (gdk == nullptr) return std::optional<Monitor>{};
        GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(w.window)), gdk);
        if (monitor == nullptr) return std::optional<Monitor>{};
        return std::optional<Monitor>{describe(monitor)};
      });
}

std::expected<Point, std::string> GtkShell::cursor_position() const {
  return impl_->main.call<Point>(
      []() -> std::expected<Point, std::string> {
        // Stays (0, 0) when there is no display, seat or pointer, so that answer does not prove
        // the pointer is in the corner.
        int x = 0, y = 0;
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
        return Point{double(x), double(y)};
      },
      kMainThreadWait);
}

void GtkShell::observe_display_changes(std::function<void()> on_change) {
  // Runs on the main thread in both cases, so the observer list is extended without a lock. From
  // another thread the task is only queued: this function returns before the observer is
  // registered, and earlier changes are not reported to it.
  auto add = [impl = impl_.get(), on_change = std::move(on_change)]() mutable {
    connect_display_signals(*impl);
    impl->display_observers.push_back(std::move(on_change));
  };
  if (impl_->main.is_current()) {
    add();
  } else {
    impl_->main.post(std::move(add));
  }
}

std::string GtkShell::shell_version() const {
  // These calls report the library loaded at run time, which can differ from the headers used to
  // build the program.
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace velmora::platform::gtk
