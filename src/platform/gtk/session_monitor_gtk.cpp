/*
 * Tells whether the screen is unlocked by asking two D-Bus services in turn, the second only when
 * the first gives no usable answer. Both questions go through one blocking helper that turns any
 * failure into a null reply. The readers pass this on as an empty optional, so "unknown" stays
 * apart from "not locked" until the last step.
 */
#include "platform/gtk/session_monitor_gtk.hpp"

#include <optional>

#include <gio/gio.h>

namespace velmora::platform::gtk {
namespace {

// The reply of one call, or nothing when the bus or the service did not answer in time.
GVariant* call(GBusType bus_type, const char* name, const char* path, const char* interface, const char* method,
               GVariant* arguments, const GVariantType* reply_type) {
  GDBusConnection* bus = g_bus_get_sync(bus_type, nullptr, nullptr);
  if (bus == nullptr) {
    // The bus call would have consumed the floating arguments; without a bus they are sunk and
    // released here.
    if (arguments != nullptr) g_variant_unref(g_variant_ref_sink(arguments));
    return nullptr;
  }
  // A service that is not running is not started just to answer, and a reply of another type than
  // reply_type also comes back as null.
  GVariant* reply = g_dbus_connection_call_sync(bus, name, path, interface, method, arguments, reply_type,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                static_cast<int>(kSessionQueryWait.count()), nullptr, nullptr);
  g_object_unref(bus);
  return reply;
}

std::optional<bool> boolean_member(GVariant* dictionary, const char* key) {
  gboolean value = FALSE;
  // A missing key or a value that is not a boolean gives no answer, not false.
  if (!g_variant_lookup(dictionary, key, "b", &value)) return std::nullopt;
  return value != FALSE;
}

// logind: locked, or not the session in front of its seat.
std::optional<bool> logind_locked() {
  GVariant* reply = call(G_BUS_TYPE_SYSTEM, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                         "org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", "org.freedesktop.login1.Session"),
                         G_VARIANT_TYPE("(a{sv})"));
  if (reply == nullptr) return std::nullopt;
  GVariant* properties = g_variant_get_child_value(reply, 0);
  const auto locked = boolean_member(properties, "LockedHint");
  const auto active = boolean_member(properties, "Active");
  g_variant_unref(properties);
  g_variant_unref(reply);
  if (!locked && !active) return std::nullopt;
  // One known property is enough: a missing LockedHint counts as not locked, a missing Active as
  // active. LockedHint false with Active false gives true.
  return locked.value_or(false) || !active.value_or(true);
}

std::optional<bool> screensaver_active() {
  GVariant* reply = call(G_BUS_TYPE_SESSION, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         "org.freedesktop.ScreenSaver", "GetActive", nullptr, G_VARIANT_TYPE("(b)"));
  if (reply == nullptr) return std::nullopt;
  gboolean active = FALSE;
  g_variant_get(reply, "(b)", &active);
  g_variant_unref(reply);
  return active != FALSE;
}

}  // namespace

bool GdbusSessionMonitor::screen_unlocked() {
  // This tests whether there is an answer, not what it is: a plain "not locked" also ends the
  // search here.
  if (auto locked = logind_locked()) return !*locked;
  if (auto active = screensaver_active()) return !*active;
  return true;
}

}  // namespace velmora::platform::gtk
