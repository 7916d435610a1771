#include "platform/gtk/notifications_gtk.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <glib.h>
#include <libnotify/notify.h>

#include "platform/desktop/notification_markup.hpp"

namespace velmora::platform::gtk {

// Shared with the delivery thread, which may outlive the delivery object when it is stuck.
struct LibnotifyDelivery::State {
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  bool initialised = false;  // notify_init succeeded; delivery thread only
  std::optional<bool> body_markup;  // the server reads bodies as markup; delivery thread only

  std::map<std::int32_t, NotifyNotification*> shown;  // delivery thread only

  std::mutex mutex;
  std::condition_variable ended_cv;
  bool ended = false;
  std::function<void(std::int32_t)> closed;  // guarded by `mutex`

  ~State() {
    for (auto& [id, n] : shown) g_object_unref(n);
    if (loop != nullptr) g_main_loop_unref(loop);
    if (context != nullptr) g_main_context_unref(context);
  }
};

namespace {

using State = LibnotifyDelivery::State;

constexpr const char* kIdKey = "velmora-notification-id";

struct Job {
  std::function<void()> work;
};

gboolean run_job(gpointer data) {
  static_cast<Job*>(data)->work();
  return G_SOURCE_REMOVE;
}

void free_job(gpointer data) { delete static_cast<Job*>(data); }

void post(State& state, std::function<void()> work) {
  GSource* source = g_idle_source_new();
  g_source_set_callback(source, run_job, new Job{std::move(work)}, free_job);
  g_source_attach(source, state.context);
  g_source_unref(source);
}

// Runs `work` on the delivery thread and waits for it at most kNotificationWait.
template <class T>
std::optional<T> call(const std::shared_ptr<State>& state, std::function<T()> work) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<T> value;
  };
  auto slot = std::make_shared<Slot>();
  post(*state, [slot, work = std::move(work)] {
    T value = work();
    std::lock_guard lock(slot->mutex);
    slot->value = std::move(value);
    slot->cv.notify_all();
  });
  std::unique_lock lock(slot->mutex);
  slot->cv.wait_for(lock, kNotificationWait, [&] { return slot->value.has_value(); });
  return slot->value;
}

void forget(State& state, std::int32_t id) {
  auto it = state.shown.find(id);
  if (it == state.shown.end()) return;
  NotifyNotification* n = it->second;
  state.shown.erase(it);
  // Not released inside its own signal: the next turn of the loop does it.
  post(state, [n] { g_object_unref(n); });
}

void on_notification_closed(NotifyNotification* n, gpointer data) {
  auto* state = static_cast<State*>(data);
  const auto id = static_cast<std::int32_t>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(n), kIdKey)));
  auto it = state->shown.find(id);
  if (it == state->shown.end() || it->second != n) return;
  forget(*state, id);
  // Called under the lock, so that once on_closed(nullptr) returns no call is still running.
  std::lock_guard lock(state->mutex);
  if (state->closed) state->closed(id);
}

bool ask_server(State& state) {
  if (!state.initialised) return false;
  char* name = nullptr;
  char* vendor = nullptr;
  char* version = nullptr;
  char* protocol_version = nullptr;
  const bool answered = notify_get_server_info(&name, &vendor, &version, &protocol_version);
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(protocol_version);
  return answered;
}

// Asked once per server connection: the answer does not change while the server runs.
bool server_reads_markup(State& state) {
  if (!state.body_markup) {
    GList* caps = notify_get_server_caps();
    bool markup = false;
    for (GList* node = caps; node != nullptr; node = node->next) {
      if (g_strcmp0(static_cast<const char*>(node->data), "body-markup") == 0) markup = true;
    }
    g_list_free_full(caps, g_free);
    state.body_markup = markup;
  }
  return *state.body_markup;
}

}  // namespace

LibnotifyDelivery::LibnotifyDelivery(std::string application_name) : state_(std::make_shared<State>()) {
  state_->context = g_main_context_new();
  state_->loop = g_main_loop_new(state_->context, FALSE);
  std::thread([state = state_, name = std::move(application_name)] {
    g_main_context_push_thread_default(state->context);
    // The bus proxy libnotify makes is bound to this thread's context, so "closed" arrives here.
    state->initialised = notify_init(name.c_str());
    g_main_loop_run(state->loop);
    for (auto& [id, n] : state->shown) g_object_unref(n);
    state->shown.clear();
    if (state->initialised) notify_uninit();
    g_main_context_pop_thread_default(state->context);
    std::lock_guard lock(state->mutex);
    state->ended = true;
    state->ended_cv.notify_all();
  }).detach();
}

LibnotifyDelivery::~LibnotifyDelivery() {
  on_closed(nullptr);
  // Quit from inside the loop: a quit before the loop has started running would be lost.
  post(*state_, [state = state_] { g_main_loop_quit(state->loop); });
  // The thread is detached and owns a share of the state: when a bus call holds it, it ends on
  // its own later and nothing here waits for that.
  std::unique_lock lock(state_->mutex);
  state_->ended_cv.wait_for(lock, kNotificationWait, [&] { return state_->ended; });
}

bool LibnotifyDelivery::server_available() {
  auto state = state_;
  return call<bool>(state, [state] { return ask_server(*state); }).value_or(false);
}

std::expected<void, std::string> LibnotifyDelivery::deliver(const Notification& notification) {
  auto state = state_;
  auto shown = call<bool>(state, [state, notification] {
    if (!state->initialised) return false;
    // The body is text, never markup: escaped for a server that would read it as markup.
    const std::string body = server_reads_markup(*state) ? desktop::escape_body_markup(notification.body)
                                                         : notification.body;
    NotifyNotification* n = notify_notification_new(notification.title.c_str(),
                                                     body.empty() ? nullptr : body.c_str(),
                                                     notification.icon ? notification.icon->c_str() : nullptr);
    g_object_set_data(G_OBJECT(n), kIdKey, GINT_TO_POINTER(notification.id));
    if (notification.silent) {
      notify_notification_set_hint(n, "suppress-sound", g_variant_new_boolean(TRUE));
    } else if (notification.sound) {
      notify_notification_set_hint(n, "sound-name", g_variant_new_string(notification.sound->c_str()));
    }
    g_signal_connect(n, "closed", G_CALLBACK(on_notification_closed), state.get());
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
      if (error != nullptr) g_error_free(error);
      state->body_markup.reset();  // the next server may answer differently
      g_object_unref(n);
      return false;
    }
    // A notification of the same id replaces the one shown.
    if (auto old = state->shown.find(notification.id); old != state->shown.end()) {
      NotifyNotification* previous = old->second;
      state->shown.erase(old);
      notify_notification_close(previous, nullptr);
      post(*state, [previous] { g_object_unref(previous); });
    }
    state->shown[notification.id] = n;
    return true;
  });
  if (!shown || !*shown) return std::unexpected(std::string(kNotificationsUnavailableText));
  return {};
}

void LibnotifyDelivery::withdraw(std::int32_t id) {
  auto state = state_;
  post(*state, [state, id] {
    auto it = state->shown.find(id);
    if (it == state->shown.end()) return;
    notify_notification_close(it->second, nullptr);
    forget(*state, id);
  });
}

void LibnotifyDelivery::on_closed(std::function<void(std::int32_t)> closed) {
  std::lock_guard lock(state_->mutex);
  state_->closed = std::move(closed);
}

}  // namespace velmora::platform::gtk
