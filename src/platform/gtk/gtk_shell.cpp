/*
 * Builds the shell around one web context and carries its window, event and lifetime calls to the
 * GTK main thread. Work on a window is handed over and waited for, events are turned into scripts
 * and queued without waiting, and label queries read a mutex-guarded set on the calling thread.
 * The toolkit must be initialised before the shell is created, and handlers set before run. When
 * the loop ends, waiting threads are released, so none sits out its full time for work that will
 * not be done.
 */
#include "platform/gtk/gtk_shell.hpp"

#include <csignal>

#include <glib-unix.h>

#include <cstdlib>
#include <variant>

#include "platform/gtk/page_rules.hpp"
#include "platform/gtk/shell_impl.hpp"

namespace velmora::platform::gtk {

namespace {

// The main thread's call is used with a value type, so monostate stands for "nothing" there and is
// dropped here.
Status to_status(const std::expected<std::monostate, std::string>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

}  // namespace

// The backend variable must be set before gtk_init_check, which is when GDK picks its backend and
// opens the display.
std::expected<void, std::string> init_toolkit(int& argc, char**& argv) {
  // Global window positions, keep-above and key grabs need X11 (XWayland on Wayland sessions).
  ::setenv("GDK_BACKEND", "x11", 1);
  // Returns false where gtk_init would end the process, so the reason can be reported.
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      return std::unexpected(std::string("velmora needs an X11 display, and DISPLAY is not set"));
    }
    return std::unexpected("velmora needs an X11 display, and \"" + std::string(display) + "\" cannot be opened");
  }
  return {};
}

namespace {

// Every window without an icon of its own shows this one. A PNG that does not decode leaves the
// toolkit's default: the program runs the same without an icon.
void set_default_window_icon(std::span<const std::uint8_t> png) {
  if (png.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  const bool written = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
  // The loader must be closed before it is released, and closing is also where a truncated image
  // shows up as an error.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  if (written && closed) {
    // The pixbuf belongs to the loader, so it gets no unref of its own.
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_default_icon(icon);
  }
  g_object_unref(loader);
}

}  // namespace

std::expected<std::unique_ptr<GtkShell>, std::string> GtkShell::create(ShellConfig config) {
  auto impl = std::make_unique<Impl>();
  impl->config = std::move(config);
  impl->context = create_web_context(*impl);
  if (impl->context == nullptr) return std::unexpected(std::string("the web context could not be created"));
  set_default_window_icon(impl->config.default_icon_png);
  // The constructor is private, so make_unique cannot reach it.
  auto shell = std::unique_ptr<GtkShell>(new GtkShell(std::move(impl)));
  // The back pointer can only be set now that the shell object exists.
  shell->impl_->owner = shell.get();
  return shell;
}

GtkShell::GtkShell(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The order matters: the event handler goes first so that teardown reports nothing, then waiting
// threads are released, then the windows are destroyed, and the context their views use is let go
// last.
GtkShell::~GtkShell() {
  impl_->on_window_event = nullptr;
  impl_->main.mark_loop_ended();
  disconnect_display_signals(*impl_);
  // Windows still open at the end go without a word; their destroy handlers must not run into a
  // half-destroyed shell.
  for (auto& [label, window] : impl_->windows) {
    // Matches the handlers connected with this WebWindow as their data, on the window and on its
    // view.
    g_signal_handlers_disconnect_by_data(window->window, window.get());
    g_signal_handlers_disconnect_by_data(window->view, window.get());
    gtk_widget_destroy(GTK_WIDGET(window->window));
  }
  impl_->windows.clear();
  if (impl_->context) g_object_unref(impl_->context);
}

void GtkShell::set_message_handler(MessageHandler handler) { impl_->on_message = std::move(handler); }

void GtkShell::set_window_event_handler(WindowEventHandler handler) { impl_->on_window_event = std::move(handler); }

namespace {

gboolean on_quit_signal(gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  if (impl->on_quit_signal) impl->on_quit_signal();
  // Keeps the source installed, so a second signal reaches the handler as well.
  return G_SOURCE_CONTINUE;
}

}  // namespace

void GtkShell::set_quit_signal_handler(std::function<void()> handler) {
  const bool first = !impl_->on_quit_signal;
  impl_->on_quit_signal = std::move(handler);
  // The signal sources look the handler up through impl at each signal, so replacing one handler
  // with another needs no new sources.
  if (!first) return;
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(signal, on_quit_signal, impl_.get());
  // The end of the session takes the same path as a signal; the returned gboolean means nothing
  // here.
  impl_->session_end = std::make_unique<SessionEndWatch>([impl = impl_.get()] { (void)on_quit_signal(impl); });
}

int GtkShell::run() {
  // An exit requested before the loop started skips gtk_main and goes straight to the cleanup and
  // the status.
  if (!impl_->exit_requested) {
    impl_->loop_running = true;
    gtk_main();
    impl_->loop_running = false;
  }
  impl_->on_window_event = nullptr;
  // Threads blocked in a main-thread call wake now with the time-out error, and later calls from
  // other threads fail at once.
  impl_->main.mark_loop_ended();
  // The watch exists only if a quit handler was set.
  if (impl_->session_end) impl_->session_end->answer_pending_end();
  return impl_->exit_status;
}

Status GtkShell::create_window(const WindowOptions& options) {
  // The options are copied into the work, which may run after a caller that timed out has
  // returned.
  return to_status(impl_->main.call<std::monostate>(
      [impl = impl_.get(), options]() -> std::expected<std::monostate, std::string> {
        auto created = impl->create_window_now(options);
        if (!created) return std::unexpected(created.error());
        return std::monostate{};
      },
      kMainThreadWait));
}

GtkWindow* GtkShell::native_window(std::string_view label) const {
  const WebWindow* window = impl_->find(label);
  return window == nullptr ? nullptr : window->window;
}

void GtkShell::add_window_creation_hook(std::function<void(WindowOptions&)> adjust) {
  // Hooks may be added from any thread, hence the lock.
  std::lock_guard lock(impl_->creation_hooks_mutex);
  impl_->creation_hooks.push_back(std::move(adjust));
}

bool GtkShell::window_exists(std::string_view label) const {
  // Answered from the label set, not from the windows, so it needs neither the main thread nor a
  // wait.
  std::lock_guard lock(impl_->labels_mutex);
  return impl_->labels.contains(label);
}

std::vector<std::string> GtkShell::window_labels() const {
  std::lock_guard lock(impl_->labels_mutex);
  return {impl_->labels.begin(), impl_->labels.end()};
}

Status GtkShell::show_window(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) { gtk_widget_show(GTK_WIDGET(w.window)); });
}

Status GtkShell::hide_window(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}

Status GtkShell::close_window(std::string_view label) {
  return window_action(impl_.get(), label, [impl = impl_.get()](WebWindow& w) {
    // A true answer from the event handler keeps the window open; otherwise it is destroyed here.
    if (!impl->window_event(w.label, WindowEvent::close_requested)) gtk_widget_destroy(GTK_WIDGET(w.window));
  });
}

Status GtkShell::focus_window(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) { gtk_window_present(w.window); });
}

Status GtkShell::center_window(std::string_view label) {
  return window_action(impl_.get(), label, [](WebWindow& w) { place_centred(w.window); });
}

Status GtkShell::set_window_size(std::string_view label, Size size) {
  return window_action(impl_.get(), label, [size](WebWindow& w) { apply_window_size(w, size); });
}

Status GtkShell::set_window_position(std::string_view label, Point position) {
  return window_action(impl_.get(), label, [position](WebWindow& w) {
    gtk_window_move(w.window, pixel_coordinate(position.x), pixel_coordinate(position.y));
  });
}

std::expected<Size, std::string> GtkShell::window_size(std::string_view label) const {
  return with_window<Size>(impl_.get(), label, [](WebWindow& w) -> std::expected<Size, std::string> {
    int width = 0, height = 0;
    gtk_window_get_size(w.window, &width, &height);
    return Size{static_cast<double>(width), static_cast<double>(height)};
  });
}

std::expected<Point, std::string> GtkShell::window_position(std::string_view label) const {
  return with_window<Point>(impl_.get(), label, [](WebWindow& w) -> std::expected<Point, std::string> {
    int x = 0, y = 0;
    // Reports the point that gtk_window_move would take to leave the window where it is, so it
    // pairs with set_window_position.
    gtk_window_get_position(w.window, &x, &y);
    return Point{static_cast<double>(x), static_cast<double>(y)};
  });
}

std::expected<bool, std::string> GtkShell::window_visible(std::string_view label) const {
  return with_window<bool>(impl_.get(), label, [](WebWindow& w) -> std::expected<bool, std::string> {
    if (!gtk_widget_get_visible(GTK_WIDGET(w.window))) return false;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
    // A minimised window counts as not visible although GTK still has it shown. One that is shown
    // but has no GDK window yet has no state to read and counts as visible.
    return gdk == nullptr || (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) == 0;
  });
}

void GtkShell::emit_all(std::string_view event, const Json& payload) {
  // The script is built on the calling thread, so the payload need not outlive the call. The null
  // window addresses all of them.
  impl_->main.post([impl = impl_.get(), script = event_script(event, payload)] { impl->emit_now(script, nullptr); });
}

Status GtkShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  // Checked now so that the caller learns of a wrong label; success afterwards means queued, not
  // delivered.
  if (!window_exists(label)) return std::unexpected(window_missing_text(label));
  impl_->main.post([impl = impl_.get(), label = std::string(label), script = event_script(event, payload)] {
    // Gone in the meantime: nobody is left to hear it.
    if (WebWindow* window = impl->find(label)) impl->emit_now(script, window);
  });
  return {};
}

Status GtkShell::run_on_main(std::function<void()> work, std::chrono::milliseconds wait) {
  // On the main thread the work runs at once. Elsewhere a time-out does not cancel it: it stays
  // queued and may still run, so whatever it captures must live that long.
  return impl_->main.run(std::move(work), wait);
}

void GtkShell::post_to_main(std::function<void()> work) { impl_->main.post(std::move(work)); }

bool GtkShell::on_main_thread() const { return impl_->main.is_current(); }

void GtkShell::exit(int status) {
  // Other threads only queue the request, so exit returns to them before the loop has stopped.
  if (impl_->main.is_current()) {
    impl_->quit(status);
  } else {
    impl_->main.post([impl = impl_.get(), status] { impl->quit(status); });
  }
}

}  // namespace velmora::platform::gtk
