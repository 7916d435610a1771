// The real window shell: GTK 3 windows hosting WebKitGTK web views, on X11.
//
// One web context serves every window: the app scheme "velmora" (pages of the embedded web UI),
// the asynchronous schemes "note-image" and "note-export-image", and website data kept under the
// application's own folders. Each window has its own user content manager, so a bridge message is
// tied to its window's label on the native side. The bridge script goes only into pages of the
// app scheme, and a web view refuses to navigate anywhere else.
//
// Threading: create, set_message_handler and run on the main thread (the one that called
// init_toolkit); the Shell methods from any thread (window work is handed to the main thread and
// waited for at most 5 s; events are queued without waiting).
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.hpp"

typedef struct _GtkWindow GtkWindow;

namespace velmora::platform::gtk {

// One answer of a scheme request.
struct SchemeAnswer {
  std::string mime;
  std::string body;
  std::optional<std::string> content_security_policy;  // sent as a header (HTML pages)
};

// Serves a path of the app scheme ("/index.html"); nullopt: not found. Called on the main thread.
using AppSchemeServer = std::function<std::optional<SchemeAnswer>(std::string_view path)>;

// Answers a request of an asynchronous scheme later: called on the main thread with the full
// address; `respond` must be called once, from any thread (nullopt: not found). A `respond` that
// is dropped without being called answers not found.
using AsyncSchemeHandler =
    std::function<void(std::string uri, std::function<void(std::optional<SchemeAnswer>)> respond)>;

// A bridge message: its JSON text, the label of the window whose page sent it, and the reply
// function (called once, from any thread, with the reply's JSON text).
using MessageHandler = std::function<void(std::string text, std::optional<std::string> label,
                                          std::function<void(std::string reply_json)> reply)>;

struct ShellConfig {
  std::filesystem::path website_data_folder;   // localStorage, IndexedDB
  std::filesystem::path website_cache_folder;
  std::string bridge_script;                   // injected at document start into app pages
  AppSchemeServer serve_app;
  AsyncSchemeHandler note_image;               // empty: every request is not found
  AsyncSchemeHandler note_export_image;
  bool automation = false;                     // open to WebDriver (--automation)
  std::string application_name;                // reported to WebDriver
  std::string application_version;             // "major.minor.micro"
  std::span<const std::uint8_t> default_icon_png;  // the application's default window icon
  // The service's hosts ("name[:port]") and the CA bundle that verifies them (a development CA;
  // empty: the system's). The page's own fetches accept each host's certificate once it has been
  // verified against that bundle.
  std::vector<std::string> service_hosts;
  std::string service_ca_bundle;
};

// Forces the X11 backend (global positions, the pointer, stacking and input shapes need it; on a
// Wayland session that is XWayland) and initialises GTK; fails with a text that says so when no X
// display can be opened.
std::expected<void, std::string> init_toolkit(int& argc, char**& argv);

class GtkShell final : public Shell {
 public:
  static std::expected<std::unique_ptr<GtkShell>, std::string> create(ShellConfig config);
  ~GtkShell() override;

  // Bridge messages go here; set before the event loop runs.
  void set_message_handler(MessageHandler handler);
  // Set before the event loop runs.
  void set_window_event_handler(WindowEventHandler handler) override;

  // Runs the event loop until `exit` or until the last window is gone; returns the exit status.
  int run();

  // Called on the main thread for SIGTERM, SIGHUP and SIGINT, which then no longer end the process
  // by themselves, and for the end of the desktop session or of the machine (session_end.hpp).
  // Set before the event loop runs.
  void set_quit_signal_handler(std::function<void()> handler);
  // The GTK window of `label`, or null when there is none. Main thread only.
  GtkWindow* native_window(std::string_view label) const;

  // platform::Windows
  Status create_window(const WindowOptions& options) override;
  void add_window_creation_hook(std::function<void(WindowOptions&)> adjust) override;
  bool window_exists(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  Status show_window(std::string_view label) override;
  Status hide_window(std::string_view label) override;
  Status close_window(std::string_view label) override;
  Status focus_window(std::string_view label) override;
  Status center_window(std::string_view label) override;
  Status set_window_size(std::string_view label, Size size) override;
  Status set_window_position(std::string_view label, Point position) override;
  std::expected<Size, std::string> window_size(std::string_view label) const override;
  std::expected<Point, std::string> window_position(std::string_view label) const override;
  std::expected<bool, std::string> window_visible(std::string_view label) const override;
  std::expected<WindowState, std::string> window_state(std::string_view label) const override;

  Status destroy_window(std::string_view label) override;
  Status minimize_window(std::string_view label) override;
  Status unminimize_window(std::string_view label) override;
  Status toggle_maximize(std::string_view label) override;
  Status set_window_title(std::string_view label, std::string_view title) override;
  Status set_always_on_top(std::string_view label, bool on_top) override;
  Status set_skip_taskbar(std::string_view label, bool skip) override;
  Status set_min_size(std::string_view label, std::optional<Size> min_size) override;
  Status set_max_size(std::string_view label, std::optional<Size> max_size) override;
  Status start_dragging(std::string_view label) override;
  Status start_resize_dragging(std::string_view label, ResizeEdge edge) override;

  // platform::Screens
  std::expected<std::vector<Monitor>, std::string> monitors() const override;
  std::expected<std::optional<Monitor>, std::string> window_monitor(std::string_view label) const override;
  std::expected<Point, std::string> cursor_position() const override;
  void observe_display_changes(std::function<void()> on_change) override;

  // platform::WebViews
  std::expected<Rect, std::string> webview_bounds(std::string_view label) const override;
  Status toggle_devtools(std::string_view label) override;
  std::string shell_version() const override;

  // platform::Events
  void emit_all(std::string_view event, const Json& payload) override;
  Status emit_to(std::string_view label, std::string_view event, const Json& payload) override;

  // platform::MainLoop
  Status run_on_main(std::function<void()> work, std::chrono::milliseconds wait = kMainThreadWait) override;
  void post_to_main(std::function<void()> work) override;
  bool on_main_thread() const override;
  void exit(int status) override;

  // platform::WindowLayer
  std::expected<LayerState, std::string> layer_state(std::string_view label) const override;
  std::expected<Rect, std::string> window_frame(std::string_view label) const override;
  Status set_window_frame(std::string_view label, Rect frame) override;
  std::expected<PointerState, std::string> pointer_state() const override;
  Status order_front(std::string_view label) override;
  Status set_window_level(std::string_view label, WindowLevel level) override;
  Status set_on_all_workspaces(std::string_view label, bool on_all) override;
  Status set_skip_pager(std::string_view label, bool skip) override;
  Status set_window_opacity(std::string_view label, double opacity) override;
  Status set_input_shape(std::string_view label, std::optional<std::vector<Rect>> shape) override;
  Status set_can_hide(std::string_view label, bool can_hide) override;
  Status set_miniaturizable(std::string_view label, bool miniaturizable) override;
  Status hide_application() override;
  void observe_application_will_hide(std::function<void()> on_will_hide) override;
  std::expected<bool, std::string> other_application_fullscreen(std::string_view label) const override;
  bool reduce_motion() const override;

  struct Impl;

 private:
  explicit GtkShell(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::platform::gtk
