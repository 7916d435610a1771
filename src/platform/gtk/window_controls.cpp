// Window state and the window changes pages ask for, on the GTK shell: each hops to the main
// thread and waits at most the runner's time.
#include <cctype>
#include <string>

#include "platform/gtk/shell_impl.hpp"

namespace velmora::platform::gtk {
namespace {

// Either sign is enough for Dark: the prefer-dark switch, or a theme name containing "dark" in any
// letter case. "Adwaita-dark" with the switch off therefore gives Dark, and a missing settings
// object gives Light.
Theme desktop_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return Theme::Light;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  // g_object_get hands over a newly allocated string, so it is copied and then freed here. A null
  // name becomes empty text, and g_free accepts null.
  std::string theme = name ? name : "";
  g_free(name);
  // std::tolower is undefined for negative values other than EOF, and the bytes of a non-ASCII
  // theme name can be negative as plain char, hence the cast.
  for (char& c : theme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return prefer_dark || theme.find("dark") != std::string::npos ? Theme::Dark : Theme::Light;
}

// Sizes and positions are read twice: GTK's own figures fill them first, then the native window's
// figures replace them where one exists. The remaining fields come from GTK getters or, where w
// keeps its own record, from w. Needs the main thread, which window_state provides.
WindowState read_state(WebWindow& w) {
  GtkWidget* widget = GTK_WIDGET(w.window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  // A window that was never realized has no GdkWindow. Its flags stay zero, so it reads as neither
  // full-screen nor minimized.
  const GdkWindowState flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);

  WindowState s;
  const char* title = gtk_window_get_title(w.window);
  s.title = title ? title : "";
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(w.window, &width, &height);
  gtk_window_get_position(w.window, &x, &y);
  s.inner_size = s.outer_size = Size{double(width), double(height)};
  s.inner_position = s.outer_position = Point{double(x), double(y)};
  // The origin is where the content starts on the screen, while the frame extents include the
  // window manager's border. With 800 by 600 content, 2 pixels at each side and 32 in height for
  // title and bottom edge, outer_size is 804 by 632 and inner_size stays 800 by 600.
  if (gdk != nullptr && gtk_widget_get_realized(widget)) {
    gdk_window_get_origin(gdk, &x, &y);
    s.inner_position = Point{double(x), double(y)};
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    s.outer_position = Point{double(frame.x), double(frame.y)};
    s.outer_size = Size{double(frame.width), double(frame.height)};
  }
  s.scale_factor = gtk_widget_get_scale_factor(widget);
  s.theme = desktop_theme();
  s.always_on_top = w.always_on_top;
  s.closable = gtk_window_get_deletable(w.window);
  s.decorated = gtk_window_get_decorated(w.window);
  s.enabled = gtk_widget_get_sensitive(widget);
  s.focused = gtk_window_is_active(w.window);
  s.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  s.maximizable = w.resizable;
  s.maximized = gtk_window_is_maximized(w.window);
  s.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
  s.resizable = w.resizable;
  s.skip_taskbar = gtk_window_get_skip_taskbar_hint(w.window);
  s.transparent = w.transparent;
  // Iconifying does not hide the widget, so GTK still calls a minimized window visible; the second
  // test takes those out.
  s.visible = gtk_widget_get_visible(widget) && !s.minimized;
  // Window managers that keep a window on every workspace through _NET_WM_DESKTOP alone (openbox)
  // never report it as sticky.
  s.visible_on_all_workspaces = w.on_all_workspaces || (flags & GDK_WINDOW_STATE_STICKY) != 0;
  return s;
}

GdkWindowEdge gdk_edge(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::North: return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::South: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::East: return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::West: return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::NorthEast: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::NorthWest: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::SouthEast: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeEdge::SouthWest: return GDK_WINDOW_EDGE_SOUTH_WEST;
  }
  // Reached only by a value outside the enumerators, which a cast can produce.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// The defaults serve a drag with no recorded press: primary button, current time, and the screen
// origin if no pointer device is found.
struct Pointer {
  int x = 0;
  int y = 0;
  guint button = 1;
  guint32 time = GDK_CURRENT_TIME;
};

// Where the pointer is now, with the button and time of the view's last press.
Pointer current_pointer(WebWindow& w) {
  Pointer p;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* device = gdk_seat_get_pointer(seat)) gdk_device_get_position(device, nullptr, &p.x, &p.y);
  }
  // Zero means that no press is recorded. Button and time are taken together because they must
  // describe the same press when a drag is handed to the window manager.
  if (w.press_button != 0) {
    p.button = w.press_button;
    p.time = w.press_time;
  }
  return p;
}

}  // namespace

std::expected<WindowState, std::string> GtkShell::window_state(std::string_view label) const {
  return with_window<WindowState>(impl_.get(), label,
                                  [](WebWindow& w) -> std::expected<WindowState, std::string> { return read_state(w); });
}

// Destroying skips the delete-event that a close request would send, so no handler for it can
// refuse.
Status GtkShell::destroy_window(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) { gtk_widget_destroy(GTK_WIDGET(w.window)); });
}

// With miniaturizable off the request is dropped without an error. set_miniaturizable writes the
// same flag.
Status GtkShell::minimize_window(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) {
    if (w.miniaturizable) gtk_window_iconify(w.window);
  });
}

Status GtkShell::unminimize_window(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) { gtk_window_deiconify(w.window); });
}

// Maximizing is a request to the window manager, and the state tested here changes once the
// manager has answered it.
Status GtkShell::toggle_maximize(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) {
    if (gtk_window_is_maximized(w.window)) {
      gtk_window_unmaximize(w.window);
    } else {
      gtk_window_maximize(w.window);
    }
  });
}

// The closure owns a copy because the wait is bounded and the caller's view may be gone when it
// runs. The copy also supplies the terminating null that GTK needs.
Status GtkShell::set_window_title(std::string_view label, std::string_view title) {
  return window_action(impl_.get(), label,
                       [title = std::string(title)](WebWindow& w) { gtk_window_set_title(w.window, title.c_str()); });
}

Status GtkShell::set_always_on_top(std::string_view label, bool on_top) {
  return window_action(impl_.get(), label, [on_top](WebWindow& w) {
    // Both records must change together: read_state reports always_on_top, while layer_state
    // reports level. set_window_level writes the same pair.
    w.always_on_top = on_top;
    w.level = on_top ? WindowLevel::floating : WindowLevel::normal;
    gtk_window_set_keep_above(w.window, on_top);
  });
}

Status GtkShell::set_skip_taskbar(std::string_view label, bool skip) {
  return window_action(impl_.get(), label, [skip](WebWindow& w) { gtk_window_set_skip_taskbar_hint(w.window, skip); });
}

namespace {

// Re-applies the size hints after a limit changed; a window outside the new limits is brought
// inside them.
void reapply_size_limits(WebWindow& w) {
  int width = 0, height = 0;
  gtk_window_get_size(w.window, &width, &height);
  // Suppose the window still measures 800 by 600 but a frame with 1000 by 700 content was set
  // within kRequestedFrameMicros. The limits are then applied to 1000 by 700, so changing a limit
  // does not cancel the resize under way.
  Size size{double(width), double(height)};
  // A frame set a moment ago may not have reached the window yet: that is the size to keep.
  if (w.requested_frame && g_get_monotonic_time() - w.requested_at <= kRequestedFrameMicros) size = w.requested_size;
  apply_window_size(w, size);
}

}  // namespace

// The limit is stored first because reapply_size_limits receives it only through w. An empty
// optional replaces the earlier limit, and start_resize_dragging then skips its minimum check.
Status GtkShell::set_min_size(std::string_view label, std::optional<Size> min_size) {
  return window_action(impl_.get(), label, [min_size](WebWindow& w) {
    w.min_size = min_size;
    reapply_size_limits(w);
  });
}

Status GtkShell::set_max_size(std::string_view label, std::optional<Size> max_size) {
  return window_action(impl_.get(), label, [max_size](WebWindow& w) {
    w.max_size = max_size;
    reapply_size_limits(w);
  });
}

// The page's request carries no input event, so the button and time of the last press stand in for
// one. From here the window manager moves the window.
Status GtkShell::start_dragging(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) {
    const Pointer p = current_pointer(w);
    gtk_window_begin_move_drag(w.window, static_cast<gint>(p.button), p.x, p.y, p.time);
  });
}

Status GtkShell::start_resize_dragging(std::string_view label, ResizeEdge edge) {
  return window_action(impl_.get(), label, [edge](WebWindow& w) {
    // A frame set below the minimum lowered the hint; the user's resize starts from the minimum.
    int width = 0, height = 0;
    gtk_window_get_size(w.window, &width, &height);
    // One short side is enough: with a minimum of 400 by 300, a window of 500 by 250 goes through
    // apply_window_size, and one of exactly 400 by 300 does not.
    if (w.min_size && (width < w.min_size->width || height < w.min_size->height)) {
      apply_window_size(w, Size{double(width), double(height)});
    }
    const Pointer p = current_pointer(w);
    gtk_window_begin_resize_drag(w.window, gdk_edge(edge), static_cast<gint>(p.button), p.x, p.y, p.time);
  });
}

std::expected<Rect, std::string> GtkShell::webview_bounds(std::string_view label) const {
  return with_window<Rect>(impl_.get(), label, [](WebWindow& w) -> std::expected<Rect, std::string> {
    GtkAllocation a{};
    // The allocation is the area GTK last gave the view at layout, measured within the window
    // rather than from the screen's corner.
    gtk_widget_get_allocation(GTK_WIDGET(w.view), &a);
    return Rect{Point{double(a.x), double(a.y)}, Size{double(a.width), double(a.height)}};
  });
}

Status GtkShell::toggle_devtools(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) {
    WebKitSettings* settings = webkit_web_view_get_settings(w.view);
    // Without developer extras the toggle does nothing and returns no error.
    if (settings == nullptr || !webkit_settings_get_enable_developer_extras(settings)) return;
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(w.view);
    if (inspector == nullptr) return;
    // The inspector has a web view of its own only while it is loaded, so a non-null one means it
    // is open.
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
      webkit_web_inspector_close(inspector);
    } else {
      webkit_web_inspector_show(inspector);
    }
  });
}

}  // namespace velmora::platform::gtk
