// logind's Manager signals on the system bus (org.freedesktop.login1), as the shell listens to
// them: PrepareForSleep for the wake from sleep, PrepareForShutdown for the end of the machine.
//
// Threading: main thread only (GDBus delivers the signals on the main loop).
#pragma once

#include <gio/gio.h>

namespace velmora::platform::gtk {

// Subscribes `callback` to one of logind's Manager signals; 0 when it could not.
inline guint subscribe_to_logind(GDBusConnection* system_bus, const char* signal, GDBusSignalCallback callback,
                                 gpointer data) {
  return g_dbus_connection_signal_subscribe(system_bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager",
                                            signal, "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                            callback, data, nullptr);
}

// The boolean both signals carry ("(b)"), or `otherwise` when the parameters have another shape.
inline bool logind_flag(GVariant* parameters, bool otherwise) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return otherwise;
  gboolean flag = FALSE;
  g_variant_get(parameters, "(b)", &flag);
  return flag != FALSE;
}

}  // namespace velmora::platform::gtk
