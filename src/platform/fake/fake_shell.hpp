// An in-memory window shell for tests and the headless harness: windows by label with their state,
// scriptable screens, pointer (position and buttons), theme, other applications' full-screen
// windows and the reduced-motion setting, a record of every emitted event (plus an optional sink that sees each one as it is emitted), a
// dedicated "main" thread behind run_on_main/post_to_main, and failures that tests switch on by
// operation name.
//
// Threading: every method may be called from any thread. Window state is guarded by one lock;
// events are recorded and handed to the sink under a second lock, in emission order, on the
// emitting thread (the sink must not emit). run_on_main waits at most `wait` like the real shell.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/main_thread.hpp"
#include "platform/shell.hpp"

namespace velmora::platform::fake {

struct FakeWindow {
  WindowOptions options;  // `title`, `min_size`, `max_size`, `always_on_top`, `skip_taskbar` follow the setters
  Size size;
  Point position;
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool maximized = false;
  double scale_factor = 1;
  bool devtools_open = false;
  int move_drags = 0;                   // start_dragging calls
  std::optional<ResizeEdge> last_resize;  // edge of the last start_resize_dragging
  // The window layer's settings (see LayerState).
  WindowLevel level = WindowLevel::normal;
  bool on_all_workspaces = false;
  bool skip_pager = false;
  double opacity = 1;
  std::optional<std::vector<Rect>> input_shape;
  bool can_hide = true;
  bool miniaturizable = true;
  int orders_front = 0;  // order_front calls
};

struct EmittedEvent {
  std::string event;
  std::optional<std::string> target;  // absent: sent to every window
  Json payload;
};

class FakeShell final : public Shell {
 public:
  using EventSink = std::function<void(const EmittedEvent&)>;
  using ExitHandler = std::function<void(int status)>;

  FakeShell();
  ~FakeShell() override;

  // platform::Windows
  Status create_window(const WindowOptions& options) override;
  // The handler runs on the thread that caused the event, without the shell's lock held.
  void set_window_event_handler(WindowEventHandler handler) override;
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

  // --- for tests and the harness ---

  // A copy of the window's state; nullopt when there is none.
  std::optional<FakeWindow> window(std::string_view label) const;
  // The screen `center` places windows on (default 1280 x 800). It is also the one monitor, named
  // "fake-0", primary, scale 1, work area = frame, until set_monitors replaces the list.
  void set_screen_size(Size size);
  void set_monitors(std::vector<Monitor> monitors);
  void set_cursor_position(Point at);
  // The pressed buttons pointer_state reports (kLeftButton, ...); none at first.
  void set_pressed_buttons(unsigned buttons);
  // Frames of full-screen windows of the application in front (not this one); empty: none. A
  // window's screen counts as covered when one of them covers its frame (desktop::covers_screen).
  void set_other_application_fullscreen(std::vector<Rect> frames);
  void set_reduce_motion(bool reduce);
  void set_theme(Theme theme);
  void set_scale_factor(std::string_view label, double scale);
  // Whether toggle_devtools opens the inspector (default true, as in a development build).
  void set_devtools_available(bool available);
  // Runs every display-change observer on the main thread and waits for them.
  void simulate_display_change();
  // What the user or the desktop does to a window: its close button (asks the handler, then closes
  // unless kept), or the keyboard focus taken to another application (focus_lost) or given back.
  Status simulate_window_event(std::string_view label, WindowEvent event);

  std::vector<EmittedEvent> events() const;
  void clear_events();
  void set_event_sink(EventSink sink);

  // From now on, the operation of that name (a shell method name, e.g. "show_window",
  // "emit_to", "run_on_main") fails with `text` without doing anything; run_on_main's work is
  // then not run. clear_failure switches it back.
  void fail(std::string operation, std::string text);
  void clear_failure(std::string_view operation);

  // The status of the last exit request, if any; the handler (when set) is called with it.
  std::optional<int> exit_status() const;
  void set_exit_handler(ExitHandler handler);

 private:
  std::optional<std::string> failure(std::string_view operation) const;
  void record(EmittedEvent event);
  // A label without a window fails with "窗口不存在：<label>", or with kNativeWindowClosedText for
  // the window layer's operations (`layer`).
  template <class Change>
  Status change_window(std::string_view operation, std::string_view label, Change change, bool layer = false);
  template <class Read>
  auto read_window(std::string_view operation, std::string_view label, Read read, bool layer = false) const
      -> std::expected<decltype(read(std::declval<const FakeWindow&>())), std::string>;
  std::vector<Monitor> monitors_locked() const;

  bool tell(std::string_view label, WindowEvent event) const;
  Status remove_window(std::string_view operation, std::string_view label);

  mutable std::mutex handler_mutex_;
  WindowEventHandler window_event_handler_;
  mutable std::mutex mutex_;  // windows, screens, pointer, theme, observers, failures, exit state
  std::map<std::string, FakeWindow, std::less<>> windows_;
  Size screen_{1280, 800};
  std::optional<std::vector<Monitor>> monitors_;
  Point cursor_;
  unsigned buttons_ = 0;
  std::vector<Rect> other_fullscreen_;
  bool reduce_motion_ = false;
  std::vector<std::function<void()>> will_hide_observers_;
  Theme theme_ = Theme::Light;
  bool devtools_available_ = true;
  std::vector<std::function<void()>> display_observers_;
  std::vector<std::function<void(WindowOptions&)>> creation_hooks_;
  std::map<std::string, std::string, std::less<>> failures_;
  std::optional<int> exit_status_;
  ExitHandler exit_handler_;

  mutable std::mutex events_mutex_;
  std::vector<EmittedEvent> events_;
  EventSink sink_;

  // Last member: its thread stops before anything above is destroyed.
  std::unique_ptr<MainThread> main_;
};

}  // namespace velmora::platform::fake
