/*
 * Two independent chains of asynchronous bus calls end in signal subscriptions that share one
 * State and call the same on_end. The session chain fetches the bus, registers a client and then
 * listens on the path it was given; the system chain fetches the bus and subscribes to logind.
 * Because callbacks hold a raw State pointer, the outstanding requests are counted and State is
 * freed only when none remains. answer_pending_end() must come before the watch is destroyed.
 */
#include "platform/gtk/session_end.hpp"

#include <cstdlib>
#include <string>
#include <utility>

#include <gio/gio.h>

#include "platform/gtk/logind_signals.hpp"

namespace velmora::platform::gtk {
namespace {

constexpr const char* kManagerName = "org.gnome.SessionManager";
constexpr const char* kManagerPath = "/org/gnome/SessionManager";
constexpr const char* kClientInterface = "org.gnome.SessionManager.ClientPrivate";
constexpr const char* kAppId = "velmora";
// Limits each bus call, including the synchronous one, so a silent session manager delays the quit
// by at most two seconds.
constexpr int kCallWaitMs = 2000;

}  // namespace

struct SessionEndWatch::State {
  std::function<void()> on_end;
  GCancellable* cancellable = g_cancellable_new();
  GDBusConnection* session_bus = nullptr;
  GDBusConnection* system_bus = nullptr;
  std::string client_path;
  guint client_signals = 0;
  guint shutdown_signal = 0;
  // Set by EndSession and cleared when the answer is sent, so one announcement gets one answer.
  bool end_pending = false;
  // Bus requests still to come back; the state outlives its watch until they have.
  int requests = 0;
  bool watch_gone = false;

  // Called first by every completion: false when the watch is gone (the state is then freed with
  // the last completion).
  static bool completed(State* state) {
    state->requests -= 1;
    if (!state->watch_gone) return true;
    if (state->requests == 0) delete state;
    return false;
  }
  ~State() {
    if (client_signals != 0) g_dbus_connection_signal_unsubscribe(session_bus, client_signals);
    if (shutdown_signal != 0) g_dbus_connection_signal_unsubscribe(system_bus, shutdown_signal);
    if (session_bus != nullptr) g_object_unref(session_bus);
    if (system_bus != nullptr) g_object_unref(system_bus);
    g_object_unref(cancellable);
  }

  void respond(bool wait) {
    // There is nobody to answer before registration has finished. Returning here also comes before
    // the arguments are built, since a floating variant is released only by the call that takes
    // it.
    if (session_bus == nullptr || client_path.empty()) return;
    GVariant* arguments = g_variant_new("(bs)", TRUE, "");
    // The waiting form is for the time after the event loop has ended, when nothing would drive an
    // asynchronous call. While the loop runs, the other form avoids blocking it; it has no
    // callback, so it is not counted in requests.
    if (wait) {
      GVariant* reply = g_dbus_connection_call_sync(session_bus, kManagerName, client_path.c_str(), kClientInterface,
                                                    "EndSessionResponse", arguments, nullptr,
                                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallWaitMs, nullptr, nullptr);
      if (reply != nullptr) g_variant_unref(reply);
      return;
    }
    g_dbus_connection_call(session_bus, kManagerName, client_path.c_str(), kClientInterface, "EndSessionResponse",
                           arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallWaitMs, nullptr, nullptr,
                           nullptr);
  }

  static void on_client_signal(GDBusConnection*, const char*, const char*, const char*, const char* name, GVariant*,
                               gpointer data) {
    auto* state = static_cast<State*>(data);
    // The state can outlive its watch while a request is open, and the owner's callback must not
    // run in that time.
    if (state->watch_gone) return;
    const std::string signal = name;
    if (signal == "QueryEndSession") {
      state->respond(false);
    } else if (signal == "EndSession") {
      // Set before on_end, so the debt is already recorded if the callback leads straight to the
      // quit.
      state->end_pending = true;
      state->on_end();
    } else if (signal == "Stop") {
      state->on_end();
    }
  }

  // One shutdown may be announced both here and by the session manager, so on_end must tolerate
  // being called more than once.
  static void on_prepare_for_shutdown(GDBusConnection*, const char*, const char*, const char*, const char*,
                                      GVariant* parameters, gpointer data) {
    if (static_cast<State*>(data)->watch_gone) return;
    if (logind_flag(parameters, false)) static_cast<State*>(data)->on_end();
  }

  // The bus a g_bus_get asked for; null when there is none, or when the watch went meanwhile.
  static GDBusConnection* finish_bus(State* state, GAsyncResult* result) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    g_clear_error(&error);
    // Decides who owns the bus reference: the caller while the watch exists, otherwise it is
    // released here.
    if (completed(state)) return bus;
    if (bus != nullptr) g_object_unref(bus);
    return nullptr;
  }

  static void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<State*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    g_clear_error(&error);
    if (!completed(state)) {
      if (reply != nullptr) g_variant_unref(reply);
      return;
    }
    // No session manager on this bus (or it refused): nothing to watch.
    if (reply == nullptr) return;
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    // The "&o" format lends a pointer into the reply, so the path is copied before the reply is
    // released.
    state->client_path = path;
    g_variant_unref(reply);
    // No member name is given, so each signal of this interface on the client's path arrives, and
    // on_client_signal picks out those it handles.
    state->client_signals = g_dbus_connection_signal_subscribe(
        state->session_bus, kManagerName, kClientInterface, nullptr, state->client_path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_client_signal, state, nullptr);
  }

  static void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<State*>(data);
    GDBusConnection* bus = finish_bus(state, result);
    if (bus == nullptr) return;
    state->session_bus = bus;
    // The id a session manager that started us handed over. It stays in the environment: other
    // threads may be reading it, and changing it under them is not safe.
    const char* startup = std::getenv("DESKTOP_AUTOSTART_ID");
    const std::string startup_id = startup != nullptr ? startup : "";
    // Counted before the call goes out, so a watch destroyed during registration leaves the state
    // alive for on_registered.
    state->requests += 1;
    // NO_AUTO_START keeps the bus from launching a session manager on a desktop that is not
    // running one.
    g_dbus_connection_call(bus, kManagerName, kManagerPath, kManagerName, "RegisterClient",
                           g_variant_new("(ss)", kAppId, startup_id.c_str()), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallWaitMs, state->cancellable, on_registered, state);
  }

  static void on_system_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<State*>(data);
    GDBusConnection* bus = finish_bus(state, result);
    if (bus == nullptr) return;
    state->system_bus = bus;
    state->shutdown_signal = subscribe_to_logind(bus, "PrepareForShutdown", on_prepare_for_shutdown, state);
  }
};

SessionEndWatch::SessionEndWatch(std::function<void()> on_end) : state_(new State) {
  state_->on_end = std::move(on_end);
  // Both requests are counted before either is issued. They may come back in any order, and
  // failure of one does not affect the other.
  state_->requests = 2;
  g_bus_get(G_BUS_TYPE_SESSION, state_->cancellable, State::on_session_bus, state_);
  g_bus_get(G_BUS_TYPE_SYSTEM, state_->cancellable, State::on_system_bus, state_);
}

SessionEndWatch::~SessionEndWatch() {
  if (state_->requests == 0) {
    delete state_;
    return;
  }
  state_->watch_gone = true;
  // Cancelling brings the open requests back early, as errors, through the main loop. The last of
  // them frees the state, so this destructor must not.
  g_cancellable_cancel(state_->cancellable);
}

void SessionEndWatch::answer_pending_end() {
  if (!state_->end_pending) return;
  // Cleared first, so a second call sends nothing.
  state_->end_pending = false;
  state_->respond(true);
}

}  // namespace velmora::platform::gtk
