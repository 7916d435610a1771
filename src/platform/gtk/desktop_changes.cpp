// Display-change notices beyond the monitors themselves: a switch of the current workspace
// (_NET_CURRENT_DESKTOP on the root window) and the wake from sleep (logind's PrepareForSleep with
// false). Both run the display-change observers, on the main thread.
#include <gio/gio.h>

#include "platform/gtk/logind_signals.hpp"
#include "platform/gtk/shell_impl.hpp"

// Xlib after every header of ours: it defines macros (Status, None, Bool) that would rewrite them.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace velmora::platform::gtk {
namespace {

GdkWindow* x11_root(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  return screen ? gdk_screen_get_root_window(screen) : nullptr;
}

GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* shell = static_cast<GtkShell::Impl*>(data);
  const auto* event = static_cast<const XEvent*>(native);
  if (event->type == PropertyNotify &&
      event->xproperty.atom ==
          gdk_x11_get_xatom_by_name_for_display(gdk_display_get_default(), "_NET_CURRENT_DESKTOP")) {
    shell->notify_display_change();
  }
  return GDK_FILTER_CONTINUE;
}

void on_prepare_for_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data) {
  const bool going_to_sleep = logind_flag(parameters, true);
  if (!going_to_sleep) static_cast<GtkShell::Impl*>(data)->notify_display_change();
}

void on_system_bus(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  // Cancelled (the shell is going) or no system bus: no wake notices, nothing else changes.
  if (bus == nullptr) return;
  auto* shell = static_cast<GtkShell::Impl*>(data);
  g_clear_object(&shell->system_bus_wanted);
  shell->system_bus = bus;
  shell->sleep_subscription = subscribe_to_logind(bus, "PrepareForSleep", on_prepare_for_sleep, shell);
}

}  // namespace

void connect_workspace_and_wake_signals(GtkShell::Impl& shell) {
  if (GdkWindow* root = x11_root(gdk_display_get_default())) {
    gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, on_root_event, &shell);
  }
  // Asynchronous: a missing or slow system bus never holds up the start.
  shell.system_bus_wanted = g_cancellable_new();
  g_bus_get(G_BUS_TYPE_SYSTEM, shell.system_bus_wanted, on_system_bus, &shell);
}

void disconnect_workspace_and_wake_signals(GtkShell::Impl& shell) {
  if (GdkWindow* root = x11_root(gdk_display_get_default())) gdk_window_remove_filter(root, on_root_event, &shell);
  if (shell.system_bus_wanted != nullptr) {
    g_cancellable_cancel(shell.system_bus_wanted);
    g_clear_object(&shell.system_bus_wanted);
  }
  if (shell.system_bus != nullptr) {
    if (shell.sleep_subscription != 0) g_dbus_connection_signal_unsubscribe(shell.system_bus, shell.sleep_subscription);
    shell.sleep_subscription = 0;
    g_clear_object(&shell.system_bus);
  }
}

}  // namespace velmora::platform::gtk
