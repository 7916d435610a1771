// The window layer on the GTK shell (X11): frames, the pointer, stacking, workspaces, opacity,
// input shapes, the application's hide, and other applications' full-screen windows. Each call
// hops to the main thread and waits at most the runner's time.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gtk/shell_impl.hpp"
#include "platform/gtk/x11_queries.hpp"

namespace velmora::platform::gtk {
namespace {

// The native frame, border included, is preferred. Before the window is realized GTK's own
// position and size are used, which know of no border.
Rect current_frame(WebWindow& w) {
  GtkWidget* widget = GTK_WIDGET(w.window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (gdk != nullptr && gtk_widget_get_realized(widget)) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return Rect{Point{double(frame.x), double(frame.y)}, Size{double(frame.width), double(frame.height)}};
  }
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w.window, &x, &y);
  gtk_window_get_size(w.window, &width, &height);
  return Rect{Point{double(x), double(y)}, Size{double(width), double(height)}};
}

// Moves and resizes take effect later, so a frame just set is reported in place of the stale one.
// A request for 800 by 600 at 100,100 is returned while the window still sits at 0,0. Reading also
// changes w: it can restart the request's clock or drop the request.
Rect read_frame(WebWindow& w) {
  if (w.requested_frame && !gtk_widget_get_mapped(GTK_WIDGET(w.window))) {
    // A hidden window takes the frame when it is shown; until then it is the frame set.
    w.requested_at = g_get_monotonic_time();
    return *w.requested_frame;
  }
  const Rect actual = current_frame(w);
  if (!w.requested_frame) return actual;
  // A request ends in one of two ways: the window has arrived, or the time is up and the place the
  // window manager chose is accepted. After that the real frame is reported, so later moves by the
  // user show.
  if (actual == *w.requested_frame || g_get_monotonic_time() - w.requested_at > kRequestedFrameMicros) {
    w.requested_frame.reset();
    return actual;
  }
  return *w.requested_frame;
}

// A decorated window's border is the window manager's: a frame set gives the content what remains.
// Only a shown window has a border to measure: a hidden one's last extents and the size it is
// heading to need not agree, and their difference is no border.
Size window_manager_border(WebWindow& w) {
  GtkWidget* widget = GTK_WIDGET(w.window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (gdk == nullptr || !gtk_widget_get_mapped(widget) || !gtk_window_get_decorated(w.window)) return Size{0, 0};
  GdkRectangle outer{};
  gdk_window_get_frame_extents(gdk, &outer);
  // An outer width of 804 around 800 of content gives a border of 4, and 632 around 600 gives 32.
  // Extents smaller than the content count as no border, so the result is never negative.
  return Size{double(std::max(0, outer.width - gdk_window_get_width(gdk))),
              double(std::max(0, outer.height - gdk_window_get_height(gdk)))};
}

bool minimized(WebWindow& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void apply_functions(WebWindow& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  // Before realization there is nothing to set; on_realize calls this again once the native window
  // exists.
  if (gdk == nullptr) return;
  // With GDK_FUNC_ALL set, the other bits name what is withdrawn.
  gdk_window_set_functions(gdk, w.miniaturizable ? GDK_FUNC_ALL
                                                 : static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_MINIMIZE));
}

void on_realize(GtkWidget*, gpointer data) { apply_functions(*static_cast<WebWindow*>(data)); }

// The caller owns the region and must destroy it. An empty list gives an empty region, which is
// not the same as no region: set_input_shape relies on the difference.
cairo_region_t* region_of(const std::vector<Rect>& rects) {
  cairo_region_t* region = cairo_region_create();
  for (const Rect& r : rects) {
    // Written as a negated comparison so that a NaN extent is skipped along with zero and negative
    // ones.
    if (!(r.size.width > 0) || !(r.size.height > 0)) continue;
    // Whole pixels that cover the rectangle.
    const int left = pixel_coordinate(std::floor(r.position.x));
    const int top = pixel_coordinate(std::floor(r.position.y));
    // The far edge is rounded up from the unrounded sum. A rectangle at x 10.4 and 5.2 wide ends
    // at 15.6, so it covers pixels 10 to 16 and becomes 6 wide; rounding the width by itself could
    // leave the last column out.
    const int right = pixel_coordinate(std::ceil(r.position.x + r.size.width));
    const int bottom = pixel_coordinate(std::ceil(r.position.y + r.size.height));
    const cairo_rectangle_int_t cell{left, top, right - left, bottom - top};
    cairo_region_union_rectangle(region, &cell);
  }
  return region;
}

// Adapts an operation without a result to with_layer_window, which has to return a value: the bool
// is a filler, and only the error is passed on. The operation is copied into a const closure, so
// it must be callable as const.
template <class Op>
Status layer_action(GtkShell::Impl* impl, std::string_view label, Op op) {
  auto done = with_layer_window<bool>(impl, label, [op](WebWindow& w) -> std::expected<bool, std::string> {
    op(w);
    return true;
  });
  if (!done) return std::unexpected(done.error());
  return {};
}

std::optional<Rect> screen_frame_of(WebWindow& w) {
  GtkWidget* widget = GTK_WIDGET(w.window);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* monitor = nullptr;
  // Without a native window there is no monitor to ask about, and the result is empty.
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) monitor = gdk_display_get_monitor_at_window(display, gdk);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  // This is the monitor's whole area, not the work area without panels, since a full-screen window
  // covers the panels too.
  gdk_monitor_get_geometry(monitor, &area);
  return Rect{Point{double(area.x), double(area.y)}, Size{double(area.width), double(area.height)}};
}

}  // namespace

void connect_layer_signals(WebWindow& window) {
  // The allowed functions belong to the native window, so they are set each time one is made.
  // Connecting after the default handler ensures that it exists by then. The signal keeps the
  // address of the WebWindow, which must not move or go away while the signal can fire.
  g_signal_connect_after(window.window, "realize", G_CALLBACK(on_realize), &window);
}

std::expected<LayerState, std::string> GtkShell::layer_state(std::string_view label) const {
  return with_layer_window<LayerState>(impl_.get(), label, [](WebWindow& w) -> std::expected<LayerState, std::string> {
    LayerState s;
    // Goes through read_frame, so a frame set a moment ago is reported here just as window_frame
    // reports it.
    s.frame = read_frame(w);
    s.minimized = minimized(w);
    s.visible = gtk_widget_get_visible(GTK_WIDGET(w.window)) && !s.minimized;
    s.level = w.level;
    s.on_all_workspaces = w.on_all_workspaces;
    s.skip_pager = gtk_window_get_skip_pager_hint(w.window);
    s.opacity = w.opacity;
    s.input_shape = w.input_shape;
    s.can_hide = w.can_hide;
    s.miniaturizable = w.miniaturizable;
    return s;
  });
}

std::expected<Rect, std::string> GtkShell::window_frame(std::string_view label) const {
  return with_layer_window<Rect>(impl_.get(), label,
                                 [](WebWindow& w) -> std::expected<Rect, std::string> { return read_frame(w); });
}

Status GtkShell::set_window_frame(std::string_view label, Rect frame) {
  return layer_action(impl_.get(), label, [frame](WebWindow& w) {
    // The border is measured before the resize, while the extents and the content size still
    // belong together.
    const Size border = window_manager_border(w);
    // The caller's size is the outer one: 804 by 632 with a border of 4 by 32 leaves 800 by 600
    // for the content. reapply_size_limits later picks up this content size, not the outer one.
    w.requested_size = Size{frame.size.width - border.width, frame.size.height - border.height};
    apply_window_size(w, w.requested_size, true);
    gtk_window_move(w.window, pixel_coordinate(frame.position.x), pixel_coordinate(frame.position.y));
    // This keeps the outer frame, in whole pixels, because read_frame compares it for equality
    // with what the window system reports. A fractional value could never match and would be held
    // until the time ran out.
    w.requested_frame = Rect{Point{double(pixel_coordinate(frame.position.x)), double(pixel_coordinate(frame.position.y))},
                             Size{double(pixel_extent(frame.size.width)), double(pixel_extent(frame.size.height))}};
    w.requested_at = g_get_monotonic_time();
  });
}

std::expected<PointerState, std::string> GtkShell::pointer_state() const {
  return impl_->main.call<PointerState>(
      []() -> std::expected<PointerState, std::string> {
        GdkDisplay* display = gdk_display_get_default();
        if (auto pointer = query_pointer(display)) return *pointer;
        // Not an X display (never so in the shipped program, which forces X11): no buttons known.
        PointerState state;
        // With no display, seat or pointer device the default state is returned rather than an
        // error.
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        if (GdkDevice* device = seat ? gdk_seat_get_pointer(seat) : nullptr) {
          int x = 0, y = 0;
          gdk_device_get_position(device, nullptr, &x, &y);
          state.position = Point{double(x), double(y)};
        }
        return state;
      },
      kMainThreadWait);
}

Status GtkShell::order_front(std::string_view label) {
  return layer_action(impl_.get(), label, [](WebWindow& w) {
    // Mapped without taking the keyboard focus; present (focus_window) is the one that takes it.
    const bool focus_on_map = gtk_window_get_focus_on_map(w.window);
    // Focus on map is switched off for this one show and then put back, so a later show behaves as
    // it did before.
    gtk_window_set_focus_on_map(w.window, FALSE);
    gtk_widget_show(GTK_WIDGET(w.window));
    gtk_window_set_focus_on_map(w.window, focus_on_map);
    // Showing a window that is already visible does not restack it, so the raise is separate. It
    // follows the show because the native window may not exist earlier.
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window))) gdk_window_raise(gdk);
  });
}

Status GtkShell::set_window_level(std::string_view label, WindowLevel level) {
  return layer_action(impl_.get(), label, [level](WebWindow& w) {
    // X11 has one layer above normal windows; within it the window raised last is on top.
    w.level = level;
    w.always_on_top = level == WindowLevel::floating || level == WindowLevel::above_floating;
    // Both hints are written on every call, so going from below to floating also clears the
    // keep-below hint left by the earlier level.
    gtk_window_set_keep_above(w.window, w.always_on_top);
    gtk_window_set_keep_below(w.window, level == WindowLevel::below);
    // above_floating shares its layer with floating windows and gets over them only by this raise.
    // A floating window raised afterwards can cover it again.
    if (level == WindowLevel::above_floating) {
      if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window))) gdk_window_raise(gdk);
    }
  });
}

Status GtkShell::set_on_all_workspaces(std::string_view label, bool on_all) {
  return layer_action(impl_.get(), label, [on_all](WebWindow& w) {
    // Recorded without waiting for the window manager: layer_state returns this value, and
    // read_state combines it with the reported sticky flag.
    w.on_all_workspaces = on_all;
    if (on_all) {
      gtk_window_stick(w.window);
    } else {
      gtk_window_unstick(w.window);
    }
  });
}

Status GtkShell::set_skip_pager(std::string_view label, bool skip) {
  return layer_action(impl_.get(), label, [skip](WebWindow& w) { gtk_window_set_skip_pager_hint(w.window, skip); });
}

Status GtkShell::set_window_opacity(std::string_view label, double opacity) {
  // 1.7 is held as 1 and -0.2 as 0. The same limited value goes to GTK and to layer_state.
  const double held = opacity >= 0 ? std::min(opacity, 1.0) : 0.0;  // NaN reads as 0
  return layer_action(impl_.get(), label, [held](WebWindow& w) {
    w.opacity = held;
    gtk_widget_set_opacity(GTK_WIDGET(w.window), held);
  });
}

// There are three cases. No shape restores input over the whole window, an empty list lets every
// click through, and a filled list takes clicks only inside its rectangles.
Status GtkShell::set_input_shape(std::string_view label, std::optional<std::vector<Rect>> shape) {
  return layer_action(impl_.get(), label, [shape = std::move(shape)](WebWindow& w) {
    // Kept by the widget and applied again whenever its native window is made.
    if (shape) {
      cairo_region_t* region = region_of(*shape);
      gtk_widget_input_shape_combine_region(GTK_WIDGET(w.window), region);
      // GTK keeps its own copy of the region, so this one can be released at once.
      cairo_region_destroy(region);
    } else {
      gtk_widget_input_shape_combine_region(GTK_WIDGET(w.window), nullptr);
    }
    w.input_shape = shape;
    // Clicks that follow at once must already meet the new shape.
    gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(w.window)));
  });
}

Status GtkShell::set_can_hide(std::string_view label, bool can_hide) {
  // Only a record: nothing changes on the screen until hide_application reads it.
  return layer_action(impl_.get(), label, [can_hide](WebWindow& w) { w.can_hide = can_hide; });
}

Status GtkShell::set_miniaturizable(std::string_view label, bool miniaturizable) {
  return layer_action(impl_.get(), label, [miniaturizable](WebWindow& w) {
    // Stored before apply_functions, which reads it from w. If the window is not realized yet, the
    // stored value takes effect in on_realize.
    w.miniaturizable = miniaturizable;
    apply_functions(w);
  });
}

Status GtkShell::hide_application() {
  return impl_->main.run(
      [impl = impl_.get()] {
        // Iterates over a copy because an observer may register another one, which on the main
        // thread is added to the original list at once and could invalidate the iteration. A
        // newcomer is first called at the next hide.
        const auto observers = impl->will_hide_observers;
        for (const auto& observer : observers) observer();
        // The observers have returned by now, so they saw the windows still shown. Windows with
        // can_hide off stay on the screen.
        for (auto& [label, window] : impl->windows) {
          if (window->can_hide) gtk_widget_hide(GTK_WIDGET(window->window));
        }
      },
      kMainThreadWait);
}

void GtkShell::observe_application_will_hide(std::function<void()> on_will_hide) {
  // The closure is mutable so that the callback can be moved out of it into the list.
  auto add = [impl = impl_.get(), on_will_hide = std::move(on_will_hide)]() mutable {
    impl->will_hide_observers.push_back(std::move(on_will_hide));
  };
  // On the main thread the observer counts as soon as this returns. From another thread it is
  // posted without waiting, so a hide that runs before the posted task does not call it.
  if (impl_->main.is_current()) {
    add();
  } else {
    impl_->main.post(std::move(add));
  }
}

std::expected<bool, std::string> GtkShell::other_application_fullscreen(std::string_view label) const {
  return with_layer_window<bool>(impl_.get(), label, [](WebWindow& w) -> std::expected<bool, std::string> {
    const auto screen = screen_frame_of(w);
    // A window with no known monitor has no screen that could be covered, so the answer is false
    // and not an error.
    if (!screen) return false;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    const auto clients = client_windows(display);
    // The process id lets the check tell this application's own windows from those of others.
    return desktop::other_application_fullscreen(clients, active_client(display), static_cast<std::int64_t>(::getpid()),
                                                  *screen);
  });
}

bool GtkShell::reduce_motion() const {
  auto reduce = impl_->main.call<bool>(
      []() -> std::expected<bool, std::string> {
        GtkSettings* settings = gtk_settings_get_default();
        if (settings == nullptr) return false;
        // The desktop's "reduce motion" is GTK's animations switch.
        gboolean animations = TRUE;
        g_object_get(settings, "gtk-enable-animations", &animations, nullptr);
        return animations == FALSE;
      },
      kMainThreadWait);
  // A failed or timed-out call counts as no wish for reduced motion, so the caller always gets a
  // plain answer.
  return reduce.value_or(false);
}

}  // namespace velmora::platform::gtk
