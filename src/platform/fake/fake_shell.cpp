/*
 * Keeps the state of pretend windows in a map and answers shell calls from it, with no real
 * windowing system behind them. Most calls take the same path: look for a switched-on failure,
 * take mutex_, find the label, then read or change its entry. The lock is not recursive, so
 * failures are looked up before it is taken, and event handlers, creation hooks, observers and the
 * exit handler are copied out and run after it is released, which lets them call back into the
 * shell. Emitted events are recorded under a lock of their own. Observers of display changes and
 * of hiding run on the shell's dedicated main thread.
 */
#include "platform/fake/fake_shell.hpp"

#include <algorithm>
#include <utility>

#include "platform/desktop/fullscreen_rule.hpp"

namespace velmora::platform::fake {

namespace {

// Applies the window's own limits, as its options hold them now, so a changed limit has to be
// stored before this is called.
Size clamp_size(Size size, const WindowOptions& options) {
  return platform::clamp_size(size, options.min_size, options.max_size);
}

// Halves the space left over on each axis: an 800 x 600 window on a 1280 x 800 screen lands at
// (240, 100). A window larger than the screen gets a negative position, so it sticks out equally
// on both sides.
Point centred(Size window, Size screen) {
  return Point{(screen.width - window.width) / 2, (screen.height - window.height) / 2};
}

// Left and top edges count as inside, right and bottom do not, so a point on the border of two
// adjoining monitors belongs to just one. With frames starting at x = 0 and x = 1280, the first
// 1280 wide, x = 1280 is on the second.
bool contains(const Rect& r, Point p) {
  return p.x >= r.position.x && p.y >= r.position.y && p.x < r.position.x + r.size.width &&
         p.y < r.position.y + r.size.height;
}

// The window layer's text does not name the label; the other operations' text is built from it.
std::string missing_text(std::string_view label, bool layer) {
  return layer ? std::string(kNativeWindowClosedText) : window_missing_text(label);
}

Rect frame_of(const FakeWindow& w) { return Rect{w.position, w.size}; }

// Area shared by two rectangles, 0 when they are apart or only touch. Each extent is the nearer
// far edge minus the farther near edge, so it turns negative across a gap.
double overlap_area(const Rect& a, const Rect& b) {
  const double width = std::min(a.position.x + a.size.width, b.position.x + b.size.width) -
                       std::max(a.position.x, b.position.x);
  const double height = std::min(a.position.y + a.size.height, b.position.y + b.size.height) -
                        std::max(a.position.y, b.position.y);
  // Each side is raised to 0 before multiplying. Rectangles apart on both axes give two negative
  // extents, and -10 times -20 would otherwise count as an overlap of 200.
  return std::max(0.0, width) * std::max(0.0, height);
}

}  // namespace

FakeShell::FakeShell() : main_(std::make_unique<MainThread>()) {}

// Ends the main thread while the windows, observers and locks still exist, since work running
// there may use them.
FakeShell::~FakeShell() { main_.reset(); }

// The text switched on for this operation, or nullopt to go ahead. It takes mutex_ itself, so a
// caller already holding that lock would deadlock. The text is returned as a copy, so
// clear_failure may run at once without harming the caller.
std::optional<std::string> FakeShell::failure(std::string_view operation) const {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

// Replacing the handler does not wait for a call in progress: tell works on its own copy, so the
// old handler may still be running when this returns.
void FakeShell::set_window_event_handler(WindowEventHandler handler) {
  std::lock_guard lock(handler_mutex_);
  window_event_handler_ = std::move(handler);
}

// True only when a handler is set and it returns true, which for close_requested means the window
// is kept. The handler is copied under its lock and called without it, so it may use the shell or
// even replace itself. Callers must not hold mutex_ here, or a handler that looks at a window
// would deadlock.
bool FakeShell::tell(std::string_view label, WindowEvent event) const {
  WindowEventHandler handler;
  {
    std::lock_guard lock(handler_mutex_);
    handler = window_event_handler_;
  }
  return handler && handler(label, event);
}

// The shared end of closing and destroying; `operation` decides which switched-on failure applies.
// The entry is erased and the lock released before `destroyed` is sent, so a handler that asks
// window_exists for this label at that moment gets false, and may create the label anew.
Status FakeShell::remove_window(std::string_view operation, std::string_view label) {
  if (auto text = failure(operation)) return std::unexpected(*text);
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::unexpected(window_missing_text(label));
    windows_.erase(it);
  }
  tell(label, WindowEvent::destroyed);
  return {};
}

// Sends each simulated event down the path the matching shell call uses, so state and events stay
// in step. Failures switched on for close_window, destroy_window or focus_window therefore apply
// here too.
Status FakeShell::simulate_window_event(std::string_view label, WindowEvent event) {
  if (!window_exists(label)) return std::unexpected(window_missing_text(label));
  switch (event) {
    case WindowEvent::close_requested:
      // The handler is asked first, and a true answer leaves the window as it is. The failure for
      // close_window is looked up only after that, in remove_window, while close_window itself
      // looks it up before asking.
      if (tell(label, event)) return {};
      return remove_window("close_window", label);
    case WindowEvent::destroyed:
      return remove_window("destroy_window", label);
    case WindowEvent::focus_gained:
      return focus_window(label);
    // Only a window that had the focus reports losing it, so simulating the loss twice sends one
    // event. The flag is read and cleared in one step under the lock, and the handler is told
    // after the lock is released. No other window gains the focus, as it went to another
    // application.
    case WindowEvent::focus_lost: {
      bool had_focus = false;
      {
        std::lock_guard lock(mutex_);
        if (auto it = windows_.find(label); it != windows_.end()) had_focus = std::exchange(it->second.focused, false);
      }
      if (had_focus) tell(label, event);
      return {};
    }
  }
  return {};
}

void FakeShell::add_window_creation_hook(std::function<void(WindowOptions&)> adjust) {
  std::lock_guard lock(mutex_);
  creation_hooks_.push_back(std::move(adjust));
}

// Builds the window from a copy of the request, after the hooks have adjusted that copy. Hooks run
// in the order they were added and before the label is looked up, so they also run for a label
// that already has a window.
Status FakeShell::create_window(const WindowOptions& requested) {
  if (auto text = failure("create_window")) return std::unexpected(*text);
  WindowOptions options = requested;
  // Copied so that the hooks run without the lock; one of them may call the shell or add another
  // hook, which then counts from the next window on.
  std::vector<std::function<void(WindowOptions&)>> hooks;
  {
    std::lock_guard lock(mutex_);
    hooks = creation_hooks_;
  }
  for (const auto& adjust : hooks) adjust(options);
  // Held from the label check to the insertion, so two threads creating the same label cannot both
  // add a window.
  std::lock_guard lock(mutex_);
  // Like the real shell, a label that already has a window keeps the window it has.
  if (windows_.contains(options.label)) return {};
  FakeWindow window;
  window.options = options;
  // The size is settled before the position, because centring needs the size after the limits have
  // been applied.
  window.size = clamp_size(options.size, options);
  // An explicit position wins over `center`; with neither, the window keeps the default position.
  if (options.position) {
    window.position = *options.position;
  } else if (options.center) {
    window.position = centred(window.size, screen_);
  }
  window.visible = options.visible;
  window.level = options.always_on_top ? WindowLevel::floating : WindowLevel::normal;
  // A window created hidden never starts with the focus, even when the options ask for it.
  window.focused = options.visible && options.focus;
  // At most one window holds the focus, so the others give it up before the new one is added. This
  // only changes the flags; focus events are sent by focus_window.
  if (window.focused) {
    for (auto& [label, other] : windows_) other.focused = false;
  }
  windows_.emplace(options.label, std::move(window));
  return {};
}

bool FakeShell::window_exists(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}

// Labels come in sorted order, since the map is ordered by label, not in the order the windows
// were created.
std::vector<std::string> FakeShell::window_labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  labels.reserve(windows_.size());
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

// The common path for setters. `change` runs with mutex_ held, so it may touch only the window it
// is given; calling a shell method from it would deadlock. A switched-on failure is reported
// before the label is looked up, so it wins over a missing window.
template <class Change>
Status FakeShell::change_window(std::string_view operation, std::string_view label, Change change, bool layer) {
  if (auto text = failure(operation)) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(missing_text(label, layer));
  change(it->second);
  return {};
}

Status FakeShell::show_window(std::string_view label) {
  return change_window("show_window", label, [](FakeWindow& w) { w.visible = true; });
}

// Hiding also drops the focus, so a hidden window is not left as the focused one; show_window does
// not give it back.
Status FakeShell::hide_window(std::string_view label) {
  return change_window("hide_window", label, [](FakeWindow& w) {
    w.visible = false;
    w.focused = false;
  });
}

// Asks the handler before closing. If it returns true the window stays and the call still
// succeeds. The failure is looked up first, so a close that is set to fail never reaches the
// handler.
Status FakeShell::close_window(std::string_view label) {
  if (auto text = failure("close_window")) return std::unexpected(*text);
  if (!window_exists(label)) return std::unexpected(window_missing_text(label));
  if (tell(label, WindowEvent::close_requested)) return {};
  return remove_window("close_window", label);
}

// Moves the focus in one step under the lock, then reports it: focus_lost for the previous window
// first, focus_gained for this one second. Focusing the window that already has the focus sends
// neither.
Status FakeShell::focus_window(std::string_view label) {
  if (auto text = failure("focus_window")) return std::unexpected(*text);
  // Holds a copy of the label, because once the lock is released another thread may remove that
  // window and its map key.
  std::optional<std::string> lost;
  bool gained = false;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::unexpected(window_missing_text(label));
    // Read before the loop below, which clears the flag on every window including this one.
    gained = !it->second.focused;
    for (auto& [other_label, other] : windows_) {
      if (other.focused && other_label != label) lost = other_label;
      other.focused = false;
    }
    it->second.focused = true;
  }
  if (lost) tell(*lost, WindowEvent::focus_lost);
  if (gained) tell(label, WindowEvent::focus_gained);
  return {};
}

Status FakeShell::center_window(std::string_view label) {
  if (auto text = failure("center_window")) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(window_missing_text(label));
  it->second.position = centred(it->second.size, screen_);
  return {};
}

Status FakeShell::set_window_size(std::string_view label, Size size) {
  return change_window("set_window_size", label,
                       [size](FakeWindow& w) { w.size = clamp_size(size, w.options); });
}

Status FakeShell::set_window_position(std::string_view label, Point position) {
  return change_window("set_window_position", label, [position](FakeWindow& w) { w.position = position; });
}

// This getter and the next two consult no switched-on failure; the only error they return is a
// missing window.
std::expected<Size, std::string> FakeShell::window_size(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(window_missing_text(label));
  return it->second.size;
}

std::expected<Point, std::string> FakeShell::window_position(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(window_missing_text(label));
  return it->second.position;
}

std::expected<bool, std::string> FakeShell::window_visible(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(window_missing_text(label));
  // A minimized window counts as not visible although its own flag stays set, so unminimizing
  // brings it back without a show_window.
  return it->second.visible && !it->second.minimized;
}

// The reading counterpart of change_window, with the same order of checks. `read` runs under
// mutex_, and what it returns must be a copy, since the window may change or vanish as soon as the
// lock is released.
template <class Read>
auto FakeShell::read_window(std::string_view operation, std::string_view label, Read read, bool layer) const
    -> std::expected<decltype(read(std::declval<const FakeWindow&>())), std::string> {
  if (auto text = failure(operation)) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(missing_text(label, layer));
  return read(it->second);
}

std::expected<WindowState, std::string> FakeShell::window_state(std::string_view label) const {
  // The theme belongs to the shell, not to a window, so it is copied beforehand. Locking inside
  // the reader instead would deadlock, as read_window already holds mutex_ there.
  const Theme theme = [this] {
    std::lock_guard lock(mutex_);
    return theme_;
  }();
  return read_window("window_state", label, [theme](const FakeWindow& w) {
    WindowState s;
    s.title = w.options.title;
    // These windows have no borders or title bar of their own, so inner and outer geometry are
    // equal.
    s.inner_position = s.outer_position = w.position;
    s.inner_size = s.outer_size = w.size;
    s.scale_factor = w.scale_factor;
    s.theme = theme;
    s.always_on_top = w.options.always_on_top;
    s.decorated = w.options.decorations;
    s.focused = w.focused;
    s.maximizable = w.options.resizable;
    s.maximized = w.maximized;
    s.minimized = w.minimized;
    s.resizable = w.options.resizable;
    s.skip_taskbar = w.options.skip_taskbar;
    s.transparent = w.options.transparent;
    s.visible = w.visible && !w.minimized;
    s.visible_on_all_workspaces = w.on_all_workspaces;
    return s;
  });
}

Status FakeShell::destroy_window(std::string_view label) { return remove_window("destroy_window", label); }

Status FakeShell::minimize_window(std::string_view label) {
  return change_window("minimize_window", label, [](FakeWindow& w) {
    // A window that may not be miniaturized stays as it is, and the call still succeeds.
    if (!w.miniaturizable) return;
    w.minimized = true;
    w.focused = false;
  });
}

Status FakeShell::unminimize_window(std::string_view label) {
  return change_window("unminimize_window", label, [](FakeWindow& w) { w.minimized = false; });
}

// Only the flag flips; size and position stay, so there is nothing to restore on the second call.
Status FakeShell::toggle_maximize(std::string_view label) {
  return change_window("toggle_maximize", label, [](FakeWindow& w) { w.maximized = !w.maximized; });
}

Status FakeShell::set_window_title(std::string_view label, std::string_view title) {
  return change_window("set_window_title", label,
                       [title = std::string(title)](FakeWindow& w) { w.options.title = title; });
}

// Flag and level describe the same thing and are kept in step here and in set_window_level.
// Turning it on for a window at above_floating brings it down to floating.
Status FakeShell::set_always_on_top(std::string_view label, bool on_top) {
  return change_window("set_always_on_top", label, [on_top](FakeWindow& w) {
    w.options.always_on_top = on_top;
    w.level = on_top ? WindowLevel::floating : WindowLevel::normal;
  });
}

Status FakeShell::set_skip_taskbar(std::string_view label, bool skip) {
  return change_window("set_skip_taskbar", label, [skip](FakeWindow& w) { w.options.skip_taskbar = skip; });
}

// The limit is stored first and the present size then fitted to it, so a window that has become
// too small grows at once. set_max_size does the same for one that has become too large.
Status FakeShell::set_min_size(std::string_view label, std::optional<Size> min_size) {
  return change_window("set_min_size", label, [min_size](FakeWindow& w) {
    w.options.min_size = min_size;
    w.size = clamp_size(w.size, w.options);
  });
}

Status FakeShell::set_max_size(std::string_view label, std::optional<Size> max_size) {
  return change_window("set_max_size", label, [max_size](FakeWindow& w) {
    w.options.max_size = max_size;
    w.size = clamp_size(w.size, w.options);
  });
}

Status FakeShell::start_dragging(std::string_view label) {
  return change_window("start_dragging", label, [](FakeWindow& w) { ++w.move_drags; });
}

Status FakeShell::start_resize_dragging(std::string_view label, ResizeEdge edge) {
  return change_window("start_resize_dragging", label, [edge](FakeWindow& w) { w.last_resize = edge; });
}

// The caller must hold mutex_. Without a list from set_monitors, the single monitor is built
// afresh from screen_ on each call, so it follows set_screen_size. A list that was set but is
// empty means no monitors at all, not the default one.
std::vector<Monitor> FakeShell::monitors_locked() const {
  if (monitors_) return *monitors_;
  Monitor only;
  only.name = "fake-0";
  only.frame = only.work_area = Rect{Point{}, screen_};
  only.primary = true;
  return {only};
}

std::expected<std::vector<Monitor>, std::string> FakeShell::monitors() const {
  if (auto text = failure("monitors")) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  return monitors_locked();
}

// Chooses by the window's centre, not by overlap, and the first matching monitor wins. A 200 x 100
// window at (1200, 100) has its centre at (1300, 150), outside a 1280 x 800 screen, so the result
// is an empty optional, which is a success and not an error.
std::expected<std::optional<Monitor>, std::string> FakeShell::window_monitor(std::string_view label) const {
  if (auto text = failure("window_monitor")) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(window_missing_text(label));
  const Point centre{it->second.position.x + it->second.size.width / 2,
                     it->second.position.y + it->second.size.height / 2};
  for (const Monitor& m : monitors_locked()) {
    if (contains(m.frame, centre)) return m;
  }
  return std::optional<Monitor>{};
}

std::expected<Point, std::string> FakeShell::cursor_position() const {
  if (auto text = failure("cursor_position")) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  return cursor_;
}

void FakeShell::observe_display_changes(std::function<void()> on_change) {
  std::lock_guard lock(mutex_);
  display_observers_.push_back(std::move(on_change));
}

std::expected<Rect, std::string> FakeShell::webview_bounds(std::string_view label) const {
  return read_window("webview_bounds", label, [](const FakeWindow& w) { return Rect{Point{}, w.size}; });
}

Status FakeShell::toggle_devtools(std::string_view label) {
  if (auto text = failure("toggle_devtools")) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(window_missing_text(label));
  // When the inspector is not available the call succeeds and changes nothing.
  if (devtools_available_) it->second.devtools_open = !it->second.devtools_open;
  return {};
}

std::string FakeShell::shell_version() const { return "0.0.0"; }

// Appends and calls the sink under one hold of the lock, which keeps the sink's order equal to the
// recorded order and the reference to the last entry valid. A sink that calls events, clear_events
// or set_event_sink would deadlock.
void FakeShell::record(EmittedEvent event) {
  std::lock_guard lock(events_mutex_);
  events_.push_back(event);
  if (sink_) sink_(events_.back());
}

// Goes to no window in particular, so it is recorded even when no windows exist.
void FakeShell::emit_all(std::string_view event, const Json& payload) {
  record(EmittedEvent{std::string(event), std::nullopt, payload});
}

Status FakeShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  if (auto text = failure("emit_to")) return std::unexpected(*text);
  if (!window_exists(label)) return std::unexpected(window_missing_text(label));
  record(EmittedEvent{std::string(event), std::string(label), payload});
  return {};
}

// With the failure switched on, `work` never reaches the main thread. Otherwise a false result
// from the thread is reported as the timeout text.
Status FakeShell::run_on_main(std::function<void()> work, std::chrono::milliseconds wait) {
  if (auto text = failure("run_on_main")) return std::unexpected(*text);
  if (!main_->run(std::move(work), wait)) return std::unexpected(std::string(kMainThreadTimeoutText));
  return {};
}

void FakeShell::post_to_main(std::function<void()> work) { main_->post(std::move(work)); }

bool FakeShell::on_main_thread() const { return main_->is_current(); }

// Only notes the request; the process goes on. The status is stored before the handler runs, so
// the handler can already read it through exit_status, and the handler is called without the lock.
void FakeShell::exit(int status) {
  ExitHandler handler;
  {
    std::lock_guard lock(mutex_);
    exit_status_ = status;
    handler = exit_handler_;
  }
  if (handler) handler(status);
}

// Gives the raw flags: `visible` may be true here while `minimized` is too, where window_visible
// would answer false.
std::optional<FakeWindow> FakeShell::window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

void FakeShell::set_screen_size(Size size) {
  std::lock_guard lock(mutex_);
  screen_ = size;
}

// Tells no observer, and neither does set_screen_size. A test changes the screens first and then
// calls simulate_display_change.
void FakeShell::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void FakeShell::set_cursor_position(Point at) {
  std::lock_guard lock(mutex_);
  cursor_ = at;
}

void FakeShell::set_theme(Theme theme) {
  std::lock_guard lock(mutex_);
  theme_ = theme;
}

// A label without a window is ignored, since there is no status to report it with.
void FakeShell::set_scale_factor(std::string_view label, double scale) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) it->second.scale_factor = scale;
}

void FakeShell::set_devtools_available(bool available) {
  std::lock_guard lock(mutex_);
  devtools_available_ = available;
}

// The observers are copied so that they run without mutex_ and can ask for the new monitors. The
// work goes straight to the main thread, so a failure switched on for run_on_main does not stop
// it. The wait is limited to kMainThreadWait, and running out of time is not reported.
void FakeShell::simulate_display_change() {
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard lock(mutex_);
    observers = display_observers_;
  }
  (void)main_->run(
      [observers = std::move(observers)] {
        for (const auto& observer : observers) observer();
      },
      kMainThreadWait);
}

std::vector<EmittedEvent> FakeShell::events() const {
  std::lock_guard lock(events_mutex_);
  return events_;
}

void FakeShell::clear_events() {
  std::lock_guard lock(events_mutex_);
  events_.clear();
}

// The new sink sees only events emitted from now on; recorded ones are not replayed. As sinks run
// under this lock, the old one is no longer running once this returns, unlike a replaced window
// event handler.
void FakeShell::set_event_sink(EventSink sink) {
  std::lock_guard lock(events_mutex_);
  sink_ = std::move(sink);
}

// A second call for the same operation replaces the text.
void FakeShell::fail(std::string operation, std::string text) {
  std::lock_guard lock(mutex_);
  failures_.insert_or_assign(std::move(operation), std::move(text));
}

void FakeShell::clear_failure(std::string_view operation) {
  std::lock_guard lock(mutex_);
  if (auto it = failures_.find(operation); it != failures_.end()) failures_.erase(it);
}

std::optional<int> FakeShell::exit_status() const {
  std::lock_guard lock(mutex_);
  return exit_status_;
}

void FakeShell::set_exit_handler(ExitHandler handler) {
  std::lock_guard lock(mutex_);
  exit_handler_ = std::move(handler);
}

std::expected<LayerState, std::string> FakeShell::layer_state(std::string_view label) const {
  return read_window(
      "layer_state", label,
      [](const FakeWindow& w) {
        LayerState s;
        s.frame = frame_of(w);
        // Combined as in window_visible, while `minimized` is also reported by itself, so a caller
        // can tell a minimized window from a hidden one.
        s.visible = w.visible && !w.minimized;
        s.minimized = w.minimized;
        s.level = w.level;
        s.on_all_workspaces = w.on_all_workspaces;
        s.skip_pager = w.skip_pager;
        s.opacity = w.opacity;
        s.input_shape = w.input_shape;
        s.can_hide = w.can_hide;
        s.miniaturizable = w.miniaturizable;
        return s;
      },
      true);
}

std::expected<Rect, std::string> FakeShell::window_frame(std::string_view label) const {
  return read_window("window_frame", label, frame_of, true);
}

// Position and size change under one lock, so no reader sees the new position with the old size.
// Each side is at least 1: a frame 0 wide and 50 high is kept as 1 x 50, provided the maximum
// allows it.
Status FakeShell::set_window_frame(std::string_view label, Rect frame) {
  return change_window(
      "set_window_frame", label,
      [frame](FakeWindow& w) {
        w.position = frame.position;
        // Like the real layer: a frame the program sets may go below the minimum the user's resize
        // keeps (a folded rail is narrower than the panel's minimum), never above the maximum.
        const Size at_least_one{std::max(frame.size.width, 1.0), std::max(frame.size.height, 1.0)};
        w.size = platform::clamp_size(at_least_one, std::nullopt, w.options.max_size);
      },
      true);
}

// Position and buttons are read under one lock, so they belong to the same moment.
std::expected<PointerState, std::string> FakeShell::pointer_state() const {
  if (auto text = failure("pointer_state")) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  return PointerState{cursor_, buttons_};
}

// Also shows a hidden window, but leaves the focus and the minimized flag alone.
Status FakeShell::order_front(std::string_view label) {
  return change_window(
      "order_front", label,
      [](FakeWindow& w) {
        w.visible = true;
        ++w.orders_front;
      },
      true);
}

Status FakeShell::set_window_level(std::string_view label, WindowLevel level) {
  return change_window(
      "set_window_level", label,
      [level](FakeWindow& w) {
        w.level = level;
        // The reverse of set_always_on_top: both floating levels count as on top, any other level
        // does not.
        w.options.always_on_top = level == WindowLevel::floating || level == WindowLevel::above_floating;
      },
      true);
}

Status FakeShell::set_on_all_workspaces(std::string_view label, bool on_all) {
  return change_window("set_on_all_workspaces", label, [on_all](FakeWindow& w) { w.on_all_workspaces = on_all; },
                       true);
}

Status FakeShell::set_skip_pager(std::string_view label, bool skip) {
  return change_window("set_skip_pager", label, [skip](FakeWindow& w) { w.skip_pager = skip; }, true);
}

// Keeps the value within 0 to 1: 1.5 is stored as 1 and -0.2 as 0.
Status FakeShell::set_window_opacity(std::string_view label, double opacity) {
  const double held = opacity >= 0 ? std::min(opacity, 1.0) : 0.0;  // NaN reads as 0
  return change_window("set_window_opacity", label, [held](FakeWindow& w) { w.opacity = held; }, true);
}

// The shape can be captured by reference and moved from because the change runs before this
// function returns.
Status FakeShell::set_input_shape(std::string_view label, std::optional<std::vector<Rect>> shape) {
  return change_window(
      "set_input_shape", label, [&shape](FakeWindow& w) { w.input_shape = std::move(shape); }, true);
}

Status FakeShell::set_can_hide(std::string_view label, bool can_hide) {
  return change_window("set_can_hide", label, [can_hide](FakeWindow& w) { w.can_hide = can_hide; }, true);
}

Status FakeShell::set_miniaturizable(std::string_view label, bool miniaturizable) {
  return change_window(
      "set_miniaturizable", label, [miniaturizable](FakeWindow& w) { w.miniaturizable = miniaturizable; }, true);
}

// Works in two steps on the main thread: observers first, while the windows are still as they
// were, then the hiding. An observer can thus still exempt a window by calling set_can_hide.
Status FakeShell::hide_application() {
  if (auto text = failure("hide_application")) return std::unexpected(*text);
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard lock(mutex_);
    observers = will_hide_observers_;
  }
  const bool ran = main_->run(
      [this, observers = std::move(observers)] {
        for (const auto& observer : observers) observer();
        // Taken only after the observers have run, since they may call shell methods that need
        // this lock.
        std::lock_guard lock(mutex_);
        for (auto& [label, w] : windows_) {
          // Windows that may not be hidden keep both their visibility and their focus.
          if (!w.can_hide) continue;
          w.visible = false;
          w.focused = false;
        }
      },
      kMainThreadWait);
  if (!ran) return std::unexpected(std::string(kMainThreadTimeoutText));
  return {};
}

void FakeShell::observe_application_will_hide(std::function<void()> on_will_hide) {
  std::lock_guard lock(mutex_);
  will_hide_observers_.push_back(std::move(on_will_hide));
}

// Finds the window's screen, then asks whether one of the other application's frames covers it. A
// full-screen window on a different monitor therefore does not count.
std::expected<bool, std::string> FakeShell::other_application_fullscreen(std::string_view label) const {
  if (auto text = failure("other_application_fullscreen")) return std::unexpected(*text);
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected(std::string(kNativeWindowClosedText));
  // The screen the window overlaps most; the first on a tie.
  const Rect frame = frame_of(it->second);
  // A copy rather than a pointer, because the list being searched is a temporary that is gone
  // after the loop.
  std::optional<Monitor> screen;
  double best = 0;
  for (const Monitor& m : monitors_locked()) {
    const double area = overlap_area(frame, m.frame);
    // Starting from 0 with a strict comparison, a window that overlaps no monitor finds no screen,
    // and the answer is then false.
    if (area > best) {
      best = area;
      screen = m;
    }
  }
  if (!screen) return false;
  return std::any_of(other_fullscreen_.begin(), other_fullscreen_.end(),
                     [&](const Rect& r) { return desktop::covers_screen(r, screen->frame); });
}

bool FakeShell::reduce_motion() const {
  std::lock_guard lock(mutex_);
  return reduce_motion_;
}

void FakeShell::set_pressed_buttons(unsigned buttons) {
  std::lock_guard lock(mutex_);
  buttons_ = buttons;
}

void FakeShell::set_other_application_fullscreen(std::vector<Rect> frames) {
  std::lock_guard lock(mutex_);
  other_fullscreen_ = std::move(frames);
}

void FakeShell::set_reduce_motion(bool reduce) {
  std::lock_guard lock(mutex_);
  reduce_motion_ = reduce;
}

}  // namespace velmora::platform::fake
