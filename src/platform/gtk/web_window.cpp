// Windows of the GTK shell: a GtkWindow holding one WebKitWebView, its own user content manager
// with the bridge, and the safety rules of its page.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "platform/gtk/heap_trim.hpp"
#include "platform/gtk/page_rules.hpp"
#include "platform/gtk/shell_impl.hpp"
#include "platform/gtk/window_labels.hpp"
#include "platform/gtk/x11_queries.hpp"

namespace velmora::platform::gtk {

namespace {

// Key under which a user content manager carries the label of its window.
constexpr const char* kHandlerName = "velmora";

// The reply of one bridge message, answered once from any thread on the main thread. Dropped
// unanswered, it releases the reply and WebKit rejects the page's call.
class PendingReply {
 public:
  PendingReply(MainThread& main, WebKitScriptMessageReply* reply, JSCContext* context)
      : main_(main), reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    if (answered_.exchange(true)) return;
    auto* reply = reply_;
    auto* context = context_;
    main_.post([reply, context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(std::string json) {
    if (answered_.exchange(true)) return;
    auto* reply = reply_;
    auto* context = context_;
    trim_heap_after_message(json.size());
    auto deliver = [reply, context, json = std::move(json)] {
      JSCValue* value = jsc_value_new_string(context, json.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (main_.is_current()) {
      deliver();
    } else {
      main_.post(std::move(deliver));
    }
  }

 private:
  MainThread& main_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::atomic<bool> answered_{false};
};

gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* shell = static_cast<GtkShell::Impl*>(data);
  // The label comes from the manager the message arrived on, never from the message.
  const char* label = window_label_of(manager);
  auto pending = std::make_shared<PendingReply>(shell->main, reply, jsc_value_get_context(value));
  if (!shell->on_message) {
    pending->answer(R"({"error":"invalid bridge message"})");
    return TRUE;
  }
  // The bridge script sends its messages as JSON text; anything else is turned into text here.
  gchar* json = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  std::string text = json ? json : "";
  g_free(json);
  trim_heap_after_message(text.size());
  std::optional<std::string> caller;
  if (label != nullptr) caller = label;
  shell->on_message(std::move(text), std::move(caller),
                    [pending](std::string reply_json) { pending->answer(std::move(reply_json)); });
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri == nullptr || !navigation_allowed(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Pages do not open windows; the application creates them.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// window.close() from the page (and WebDriver's "close window").
void on_view_close(WebKitWebView*, gpointer data) {
  auto* window = static_cast<WebWindow*>(data);
  gtk_widget_destroy(GTK_WIDGET(window->window));
}

gboolean on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
  return FALSE;
}

// Remembered so that a drag the page starts from this press continues it.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* window = static_cast<WebWindow*>(data);
  if (event->type == GDK_BUTTON_PRESS) {
    window->press_button = event->button;
    window->press_time = event->time;
  }
  return FALSE;
}

void on_scale_factor_changed(GObject*, GParamSpec*, gpointer data) {
  static_cast<WebWindow*>(data)->shell->notify_display_change();
}

// The window manager's close (WM_DELETE_WINDOW): the application may keep the window.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<WebWindow*>(data);
  return window->shell->window_event(window->label, WindowEvent::close_requested) ? TRUE : FALSE;
}

gboolean on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto* window = static_cast<WebWindow*>(data);
  window->shell->window_event(window->label, event->in ? WindowEvent::focus_gained : WindowEvent::focus_lost);
  return FALSE;
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<WebWindow*>(data);
  GtkShell::Impl* shell = window->shell;
  const std::string label = window->label;
  shell->forget_window(window);
  shell->window_event(label, WindowEvent::destroyed);
}

WebKitUserContentManager* bridge_content_manager(GtkShell::Impl& shell, const std::string& label) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  tag_window_label(manager, label);
  g_signal_connect(manager, "script-message-with-reply-received::velmora", G_CALLBACK(on_script_message), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
  // The key-holding script goes only into the application's own pages, top frame.
  const gchar* const allow_list[] = {"velmora://*/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(shell.config.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return manager;
}

}  // namespace

int pixel_extent(double value) {
  if (!(value >= 1)) return 1;  // NaN included
  if (value > 32767) return 32767;
  return static_cast<int>(value);
}

int pixel_coordinate(double value) {
  if (!(value >= -32768)) return value != value ? 0 : -32768;
  if (value > 32767) return 32767;
  return static_cast<int>(value);
}

void apply_window_size(WebWindow& window, Size size, bool below_minimum) {
  // The window manager holds every configure request to the minimum hint, so a frame below the
  // minimum lowers the hint to itself; the next size at or above it restores the whole minimum.
  std::optional<Size> min_size = window.min_size;
  if (below_minimum && min_size) {
    min_size = Size{std::min(min_size->width, double(pixel_extent(size.width))),
                    std::min(min_size->height, double(pixel_extent(size.height)))};
  }
  size = clamp_size(size, min_size, window.max_size);
  const int width = pixel_extent(size.width), height = pixel_extent(size.height);
  GdkGeometry geometry{};
  int mask = 0;
  if (!window.resizable) {
    geometry.min_width = geometry.max_width = width;
    geometry.min_height = geometry.max_height = height;
    mask = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
  } else {
    if (min_size) {
      geometry.min_width = pixel_extent(min_size->width);
      geometry.min_height = pixel_extent(min_size->height);
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (window.max_size) {
      geometry.max_width = pixel_extent(window.max_size->width);
      geometry.max_height = pixel_extent(window.max_size->height);
      mask |= GDK_HINT_MAX_SIZE;
    }
  }
  gtk_window_set_geometry_hints(window.window, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
  gtk_window_set_default_size(window.window, width, height);
  gtk_window_resize(window.window, width, height);
}

void place_centred(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) monitor = gdk_display_get_monitor_at_window(display, gdk);
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

WebWindow* GtkShell::Impl::find(std::string_view label) {
  auto it = windows.find(label);
  return it == windows.end() ? nullptr : it->second.get();
}

Status GtkShell::Impl::create_window_now(const WindowOptions& requested) {
  // A label that already has a window keeps the window it has.
  if (find(requested.label) != nullptr) return {};
  WindowOptions options = requested;
  {
    std::lock_guard lock(creation_hooks_mutex);
    for (const auto& adjust : creation_hooks) adjust(options);
  }

  auto record = std::make_unique<WebWindow>();
  record->label = options.label;
  record->shell = this;
  record->resizable = options.resizable;
  record->min_size = options.min_size;
  record->max_size = options.max_size;
  record->always_on_top = options.always_on_top;
  record->level = options.always_on_top ? WindowLevel::floating : WindowLevel::normal;
  record->transparent = options.transparent;

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, options.title.c_str());
  record->window = window;
  apply_window_size(*record, options.size);
  gtk_window_set_decorated(window, options.decorations);
  gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
  gtk_window_set_keep_above(window, options.always_on_top);
  gtk_window_set_focus_on_map(window, options.focus);
  if (options.parent) {
    if (WebWindow* parent = find(*options.parent)) {
      gtk_window_set_transient_for(window, parent->window);
      gtk_window_set_destroy_with_parent(window, TRUE);
    }
  }
  if (options.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window)))) {
      gtk_widget_set_visual(GTK_WIDGET(window), visual);
    }
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }

  WebKitUserContentManager* manager = bridge_content_manager(*this, options.label);
  WebKitSettings* settings = webkit_settings_new();
  // The app never navigates back to a page it left; keeping left pages alive only costs memory.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // Composited on the CPU, a page costs about 80 MB more and draws no faster.
  static const bool gpu = has_gpu_rendering(gdk_display_get_default());
  if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifndef NDEBUG
  // Development builds offer the web inspector (toggle_devtools); release builds do not.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  // Every other window's page runs in the main window's web process: a process of its own would
  // cost each window about 120 MB. A crash of that process reloads every page (see
  // on_web_process_terminated).
  WebWindow* main = options.label == "main" ? nullptr : find("main");
  auto* view = main != nullptr
                   ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", main->view,
                                                  "user-content-manager", manager, "settings", settings,
                                                  "is-controlled-by-automation", config.automation ? TRUE : FALSE,
                                                  nullptr))
                   : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                                  manager, "settings", settings, "is-controlled-by-automation",
                                                  config.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(manager);
  if (options.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }

  record->view = view;
  WebWindow* raw = record.get();
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), raw);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), raw);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_factor_changed), raw);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), raw);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), raw);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_change), raw);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_change), raw);
  connect_layer_signals(*raw);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));

  if (options.position) {
    gtk_window_move(window, pixel_coordinate(options.position->x), pixel_coordinate(options.position->y));
  } else if (options.center) {
    place_centred(window);
  }

  windows.emplace(options.label, std::move(record));
  {
    std::lock_guard lock(labels_mutex);
    labels.insert(options.label);
  }
  webkit_web_view_load_uri(view, app_page_uri(options.page).c_str());
  if (options.visible) gtk_widget_show(GTK_WIDGET(window));
  return {};
}

void GtkShell::Impl::forget_window(WebWindow* window) {
  const std::string label = window->label;
  {
    std::lock_guard lock(labels_mutex);
    labels.erase(label);
  }
  windows.erase(label);
  if (windows.empty()) quit(0);
}

void GtkShell::Impl::quit(int status) {
  if (exit_requested) return;
  exit_requested = true;
  exit_status = status;
  if (loop_running) gtk_main_quit();
}

void GtkShell::Impl::emit_now(const std::string& script, WebWindow* only) {
  auto deliver = [&script](WebWindow* window) {
    const char* uri = webkit_web_view_get_uri(window->view);
    // Only the application's own pages hear native events.
    if (uri == nullptr || !is_app_page(uri)) return;
    webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  };
  if (only != nullptr) {
    deliver(only);
    return;
  }
  for (auto& [label, window] : windows) deliver(window.get());
}

}  // namespace velmora::platform::gtk
