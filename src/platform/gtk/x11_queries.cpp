/*
 * Answers questions about the pointer, the active window, the client windows and GPU support by
 * asking the X server directly through Xlib, on the connection GDK already holds. Each public
 * function first checks that the display is an X11 one and otherwise returns an empty or false
 * answer, or does nothing. Window manager data comes from properties read by one shared helper,
 * which turns a failed or mismatched read into an empty list. Pixel positions and sizes are
 * divided by the display's scale before they leave.
 */
#include "platform/gtk/x11_queries.hpp"

#include "platform/gtk/shell_impl.hpp"

// Xlib after every header of ours: it defines macros (Status, None, Bool) that would rewrite them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace velmora::platform::gtk {
namespace {

bool is_x11(GdkDisplay* display) { return display != nullptr && GDK_IS_X11_DISPLAY(display); }

// The root window's scale factor, with 1 when there is no screen or root. The result is at least
// 1, so callers can divide by it unchecked.
double display_scale(GdkDisplay* display) {
  GdkScreen* screen = gdk_display_get_default_screen(display);
  GdkWindow* root = screen ? gdk_screen_get_root_window(screen) : nullptr;
  const int scale = root ? gdk_window_get_scale_factor(root) : 1;
  return scale >= 1 ? scale : 1;
}

// The values of a property of 32-bit items (windows, atoms, cardinals), as Xlib hands them: longs.
std::vector<unsigned long> long_property(Display* x, Window window, Atom property, Atom type) {
  Atom actual_type = 0;
  int actual_format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // Offset and length count 32-bit units, so one call returns at most 4096 items, starting from
  // the first.
  if (XGetWindowProperty(x, window, property, 0, 4096, False, type, &actual_type, &actual_format, &count, &remaining,
                         &data) != Success) {
    return values;
  }
  // A property of another type still yields Success, but with no items. The format check matters
  // for the cast: only 32-bit items are stored as longs, 8 bytes each on 64-bit Linux.
  if (data != nullptr && actual_format == 32 && actual_type == type) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  // Xlib allocates the buffer even when the property has no items, so it is freed on the mismatch
  // path too.
  if (data != nullptr) XFree(data);
  return values;
}

Atom atom(GdkDisplay* display, const char* name) { return gdk_x11_get_xatom_by_name_for_display(display, name); }

bool holds(const std::vector<unsigned long>& values, Atom wanted) {
  for (unsigned long v : values) {
    if (v == wanted) return true;
  }
  return false;
}

}  // namespace

// Each push needs a matching pop on the same display. Errors raised in between are discarded
// instead of reaching GDK's handler, which ends the program.
void push_x_error_trap(GdkDisplay* display) {
  if (is_x11(display)) gdk_x11_display_error_trap_push(display);
}

void pop_x_error_trap(GdkDisplay* display) {
  if (is_x11(display)) gdk_x11_display_error_trap_pop_ignored(display);
}

std::optional<PointerState> query_pointer(GdkDisplay* display) {
  if (!is_x11(display)) return std::nullopt;
  Display* x = gdk_x11_display_get_xdisplay(display);
  Window root_return = 0, child = 0;
  int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
  unsigned int mask = 0;
  XQueryPointer(x, DefaultRootWindow(x), &root_return, &child, &root_x, &root_y, &window_x, &window_y, &mask);
  const double scale = display_scale(display);
  PointerState state;
  // Dividing by a double keeps fractions: at scale 2, pixel 301 becomes 150.5.
  state.position = Point{root_x / scale, root_y / scale};
  if (mask & Button1Mask) state.buttons |= kLeftButton;
  // X numbers the buttons left 1, middle 2, right 3.
  if (mask & Button3Mask) state.buttons |= kRightButton;
  if (mask & Button2Mask) state.buttons |= kMiddleButton;
  return state;
}

std::optional<std::uint64_t> active_client(GdkDisplay* display) {
  if (!is_x11(display)) return std::nullopt;
  Display* x = gdk_x11_display_get_xdisplay(display);
  const auto values = long_property(x, DefaultRootWindow(x), atom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
  // A window manager may leave the property unset or set it to 0 when no window is active; both
  // mean none.
  if (values.empty() || values.front() == 0) return std::nullopt;
  return values.front();
}

std::vector<desktop::ClientWindow> client_windows(GdkDisplay* display) {
  std::vector<desktop::ClientWindow> clients;
  if (!is_x11(display)) return clients;
  Display* x = gdk_x11_display_get_xdisplay(display);
  const Window root = DefaultRootWindow(x);
  auto list = long_property(x, root, atom(display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
  // EWMH orders this list by first mapping, oldest first, rather than by stacking.
  if (list.empty()) list = long_property(x, root, atom(display, "_NET_CLIENT_LIST"), XA_WINDOW);
  const Atom wm_state = atom(display, "_NET_WM_STATE");
  const Atom fullscreen = atom(display, "_NET_WM_STATE_FULLSCREEN");
  const Atom hidden = atom(display, "_NET_WM_STATE_HIDDEN");
  const Atom window_type = atom(display, "_NET_WM_WINDOW_TYPE");
  const Atom type_desktop = atom(display, "_NET_WM_WINDOW_TYPE_DESKTOP");
  const Atom type_dock = atom(display, "_NET_WM_WINDOW_TYPE_DOCK");
  const Atom wm_pid = atom(display, "_NET_WM_PID");
  const double scale = display_scale(display);

  for (unsigned long id : list) {
    // One trap per client, so an error drops that client alone. The pop waits for the server's
    // replies and comes before the `continue`, which keeps push and pop balanced.
    gdk_x11_display_error_trap_push(display);
    desktop::ClientWindow client;
    client.id = id;
    XWindowAttributes attributes{};
    const bool readable = XGetWindowAttributes(x, id, &attributes) != 0;
    int root_x = 0, root_y = 0;
    Window child = 0;
    // Window managers usually reparent clients into a frame, making the attributes' x and y
    // relative to it; translating the client's own origin gives root coordinates.
    if (readable) XTranslateCoordinates(x, id, root, 0, 0, &root_x, &root_y, &child);
    const auto pid = long_property(x, id, wm_pid, XA_CARDINAL);
    const auto states = long_property(x, id, wm_state, XA_ATOM);
    const auto types = long_property(x, id, window_type, XA_ATOM);
    // A client destroyed meanwhile raises an error: it is no longer there to cover anything.
    if (gdk_x11_display_error_trap_pop(display) != 0 || !readable) continue;
    if (!pid.empty()) client.pid = static_cast<std::int64_t>(pid.front());
    client.frame = Rect{Point{root_x / scale, root_y / scale}, Size{attributes.width / scale, attributes.height / scale}};
    client.fullscreen = holds(states, fullscreen);
    // A client that is unmapped, or has an unmapped ancestor, counts as hidden even without the
    // state atom.
    client.hidden = holds(states, hidden) || attributes.map_state != IsViewable;
    client.desktop_or_dock = holds(types, type_desktop) || holds(types, type_dock);
    clients.push_back(client);
  }
  return clients;
}

bool has_gpu_rendering(GdkDisplay* display) {
  if (!is_x11(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  // The first extension the server reports settles the answer; no rendering is tried.
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(x, extension, &opcode, &event, &error)) return true;
  }
  return false;
}

}  // namespace velmora::platform::gtk
